'use strict';
// Requests parse-server would answer with "internal server error" (500), or
// that would end the whole server, are refused here first with a 400 and a
// Parse error code, so a client (or an attacker) learns that the request was
// wrong, not that the server broke:
// - batches: this parse-server's batch route fails on every sub-request
//   (the app never sends one), so a batch on anyone's objects is refused;
// - "authData" on a user: accounts are made and changed with an address and
//   a password only, never through another service's sign-in;
// - a NUL character in the path or in any text of a body or a query:
//   PostgreSQL cannot store or compare it;
// - a typed value ({"__type": ...}) or an operation ({"__op": ...}) that is
//   not well formed: a date that is no date, a pointer without an id, a
//   geographic point off the globe; parse-server's decoder throws on them,
//   some of them outside any request, which ends the process;
// - a save of a field the class does not declare, or of a value that is not
//   of the field's type: clients never add columns (the schema is locked);
// - a query with a limit or a skip that is no count, or with names of keys
//   that are no field names, or with an operator whose value is not of its
//   kind (a pattern that is no text, "$exists" that is no yes or no, a
//   relative time that is no text, null among the values of "$all", a
//   subquery without a class name and conditions, a relation without a
//   pointer, a search without its terms, conditions that are no objects);
// - a query plan ("explain"): it shows the database's access rules;
// - a geometric condition whose points the database can't read: a raw
//   [longitude, latitude] pair off the globe ($centerSphere, $polygon), a
//   $box or $nearSphere without typed points;
// - a change or an end of the own session through "/sessions/me"
//   (parse-server loads no session for that address);
// - a save to a class or route that the schema does not declare (sessions
//   and installations among them), or of a key the class does not have.
// A find's settings are checked wherever they travel: in the address, and
// in the body of a POST that stands for a GET or HEAD. A GET or HEAD with a
// body is refused unread (parse-server merged that body into the find
// unchecked; the app never sends one), and so are address parameters in
// bracket notation ("where[$or][0]..."), which parse-server reads as
// nested settings that the checks here would not see.
// Requests far larger than any the app sends are refused before they are
// read further (see `limits`): parse-server answers one request at a time,
// so a query of 40,000 branches or a text of 19 MB kept every other user
// waiting for seconds, and a nesting 20,000 deep ended in an internal error.
// Paths are matched as parse-server's router matches them: without regard to
// case, with a trailing slash or a doubled first slash, percent-decoded; an
// address that is no path is refused (server.js hands every one over as a
// path, see `originForm`).
// And a file reference without an address ({"__type": "File", "name": ...},
// as clients send it) gets one: the save rules' answer encodes every file it
// holds, and one without an address would end the whole server. Only the
// name is stored.
// Stored files are bodies of their own and pass unread. Requests with the
// master key (the server's own seeding and administration) skip the field
// rules, as they skip the save rules.
const crypto = require('crypto');
const express = require('express');

const INVALID_QUERY = 102;
const INVALID_KEY_NAME = 105;
const INVALID_JSON = 107;
const INCORRECT_TYPE = 111;
const OPERATION_FORBIDDEN = 119;
const UNSUPPORTED_SERVICE = 252;

// Keys of a body that carry the request's own settings (parse-server takes
// them out before the body is saved).
const requestKeys = new Set([
  '_ApplicationId', '_JavaScriptKey', '_ClientKey', '_ClientVersion', '_InstallationId', '_SessionToken',
  '_MasterKey', '_context', '_ContentType', '_method', '_RevocableSession', '_noBody',
]);
// Fields every class has, and the fields of an account a client may set.
const serverFields = new Set(['objectId', 'createdAt', 'updatedAt']);
const accountFields = { username: { type: 'String' }, email: { type: 'String' }, password: { type: 'String' } };
const fieldName = /^[A-Za-z][A-Za-z0-9_]*$/;
const regexOptions = /^[imxs]*$/;

// What one request may hold, each far beyond what the app sends: its
// largest save is a round with three texts (club, course and date; its
// longest texts are names, a few dozen characters); its queries are a few
// hundred bytes, nested at most 8 deep ($inQuery within $inQuery), without
// any $or or $in. Saves of three texts of 32,767 characters (what a line
// edit takes) kept other users waiting several times longer than any other
// request the backend accepts.
const limits = {
  // A JSON body: a save of three of the longest texts, in UTF-8 (74 KB).
  bodyBytes: 128 * 1024,
  // The settings of a find or count sent in a body.
  queryBytes: 64 * 1024,
  // One text, saved or compared.
  textLength: 8192,
  // Objects and lists within each other.
  depth: 20,
  // Branches of $or, $and and $nor.
  branches: 100,
  // Values of $in, $nin, $all and $containedBy, in all of a query's
  // conditions together: 100 branches of 80 values each kept other users
  // waiting longer than any other find.
  values: 1000,
  // Patterns ($regex) in one query: each scans the table, and 100 of them
  // in one $or took the server most of a second.
  patterns: 10,
  // Subqueries ($inQuery, $notInQuery, $select, $dontSelect) in one query,
  // nested ones included: each is a find of its own, and 100 in one query
  // took about a second each with four at once.
  subqueries: 10,
};
const branchOperators = new Set(['$or', '$and', '$nor']);
const listOperators = new Set(['$in', '$nin', '$all', '$containedBy']);
const subqueryOperators = new Set(['$inQuery', '$notInQuery', '$select', '$dontSelect']);
const className = /^[A-Za-z_][A-Za-z0-9_]*$/;

class Refusal extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

function refuse(response, code, error) {
  response.status(400).json({ code, error });
}

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const isText = (value) => typeof value === 'string' && value.length > 0;
const isCoordinate = (value, limit) => typeof value === 'number' && Number.isFinite(value) && Math.abs(value) <= limit;
const isPoint = (value) => isObject(value) && value.__type === 'GeoPoint';
// A raw pair as the database reads it in a query: [longitude, latitude].
const isLongitudeLatitude = (pair) => Array.isArray(pair) && pair.length === 2
  && isCoordinate(pair[0], 180) && isCoordinate(pair[1], 90);
const isPair = (value) => Array.isArray(value) && value.length === 2;

// An ISO 8601 time in UTC or with an offset, on a day the calendar has.
function isDateText(text) {
  if (typeof text !== 'string') return false;
  const parts = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d{1,9})?(Z|[+-]\d{2}:\d{2})$/.exec(text);
  if (!parts || Number.isNaN(Date.parse(text))) return false;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

// Why a typed value ({"__type": ...}) is not well formed, or null.
function typedValueProblem(item) {
  switch (item.__type) {
    case 'Date':
      return isDateText(item.iso) ? null : 'A date must be an ISO 8601 time';
    case 'Pointer':
      return isText(item.className) && className.test(item.className) && isText(item.objectId)
        ? null : 'A pointer needs a class name and an object id';
    case 'Relation':
      return isText(item.className) && className.test(item.className) ? null : 'A relation needs a class name';
    case 'Object':
      return isText(item.className) && className.test(item.className) && isText(item.objectId)
        ? null : 'An object needs a class name and an object id';
    case 'GeoPoint':
      return isCoordinate(item.latitude, 90) && isCoordinate(item.longitude, 180)
        ? null : 'A point needs a latitude within ±90 and a longitude within ±180';
    case 'Polygon':
      return Array.isArray(item.coordinates) && item.coordinates.length >= 3
        && item.coordinates.every((pair) => Array.isArray(pair) && pair.length === 2
          && isCoordinate(pair[0], 90) && isCoordinate(pair[1], 180))
        ? null : 'A polygon needs three or more points on the globe';
    case 'File':
      return isText(item.name) && (item.url === undefined || typeof item.url === 'string')
        ? null : 'A file needs a name';
    case 'Bytes':
      return typeof item.base64 === 'string' && /^[A-Za-z0-9+/]*={0,2}$/.test(item.base64)
        ? null : 'Bytes need a base64 text';
    default:
      return 'Unknown type of value';
  }
}

// Why an operation ({"__op": ...}) is not well formed, or null.
function operationProblem(item) {
  switch (item.__op) {
    case 'Delete':
      return null;
    case 'Increment':
      return typeof item.amount === 'number' && Number.isFinite(item.amount) ? null : 'An increment needs a number';
    case 'Add':
    case 'AddUnique':
    case 'Remove':
      return Array.isArray(item.objects) ? null : 'The operation needs a list of objects';
    case 'AddRelation':
    case 'RemoveRelation':
      return Array.isArray(item.objects) && item.objects.length > 0
        && item.objects.every((object) => isObject(object) && object.__type === 'Pointer'
          && object.className === item.objects[0].className)
        ? null : 'A relation operation needs pointers of one class';
    case 'Batch':
      return Array.isArray(item.ops) && item.ops.every(isObject) ? null : 'A batch of operations needs a list';
    default:
      return 'Unknown operation';
  }
}

// Refuses when any text or key inside `value` holds a NUL character, is
// longer than `textLength`, or sits deeper than the depth limit, or when any
// typed value or operation inside it is not well formed. Iterative: a body
// nested 100,000 deep must not exhaust the stack.
function checkValues(value, { textLength = Infinity } = {}) {
  const checkText = (text) => {
    if (text.includes('\u0000')) throw new Refusal(INVALID_JSON, 'Texts may not contain NUL characters');
    if (text.length > textLength) throw new Refusal(INVALID_JSON, `Texts may hold at most ${textLength} characters`);
  };
  // Two stacks rather than one of pairs: a body of 80,000 values is walked
  // without allocating as many small arrays.
  const pending = [value];
  const depths = [1];
  while (pending.length > 0) {
    const item = pending.pop();
    const depth = depths.pop();
    if (typeof item === 'string') {
      checkText(item);
    } else if (item && typeof item === 'object') {
      if (depth > limits.depth) throw new Refusal(INVALID_JSON, `Values may be nested at most ${limits.depth} deep`);
      if (Array.isArray(item)) {
        for (let i = 0; i < item.length; i += 1) {
          pending.push(item[i]);
          depths.push(depth + 1);
        }
        continue;
      }
      const problem = item.__type !== undefined ? typedValueProblem(item)
        : item.__op !== undefined ? operationProblem(item) : null;
      if (problem) throw new Refusal(INCORRECT_TYPE, problem);
      for (const key in item) {
        if (!Object.prototype.hasOwnProperty.call(item, key)) continue;
        checkText(key);
        pending.push(item[key]);
        depths.push(depth + 1);
      }
    }
  }
}

// Why a geometric condition's points can't be read, or null. parse-server
// turns a point off the globe in a raw pair into an internal error, and a
// $box that holds no two points into another; a query reads the corners of
// a polygon ("__type": "Polygon" or a list of pairs) and the centre of a
// $centerSphere as [longitude, latitude]. Other forms that parse-server
// refuses itself are left to it.
function geometryProblem(key, value) {
  switch (key) {
    case '$nearSphere':
      return isPoint(value) ? null : '$nearSphere needs a point ({"__type": "GeoPoint", ...})';
    case '$box':
      return Array.isArray(value) && value.length === 2 && value.every(isPoint)
        ? null : '$box needs two points ({"__type": "GeoPoint", ...})';
    case '$centerSphere':
      return Array.isArray(value) && isPair(value[0]) && !isLongitudeLatitude(value[0])
        ? '$centerSphere needs a centre [longitude, latitude] on the globe' : null;
    case '$polygon': {
      const corners = isObject(value) && value.__type === 'Polygon' ? value.coordinates : value;
      return Array.isArray(corners) && corners.some((corner) => isPair(corner) && !isLongitudeLatitude(corner))
        ? '$polygon needs corners [longitude, latitude] on the globe' : null;
    }
    default:
      return null;
  }
}

const isFieldPath = (value) => typeof value === 'string' && value.split('.').every((part) => fieldName.test(part));
// A subquery's own query: the class it reads and its conditions.
const isSubquery = (value) => isObject(value) && typeof value.className === 'string'
  && className.test(value.className) && isObject(value.where);

// Why the operand of an operator that takes a structure (a subquery, a
// relation, a search, a list of conditions) is not of its shape, or null.
// parse-server reads their parts without checking them first and answered
// a class name that is a number, a relation's object that is no pointer or
// a search of null with an internal error.
function operandProblem(key, value) {
  switch (key) {
    case '$inQuery':
    case '$notInQuery':
      return isSubquery(value) && (value.redirectClassNameForKey === undefined
        || isFieldPath(value.redirectClassNameForKey))
        ? null : `${key} needs a class name and conditions ({"className": ..., "where": {...}})`;
    case '$select':
    case '$dontSelect':
      return isObject(value) && isSubquery(value.query) && isFieldPath(value.key)
        ? null : `${key} needs a query of a class and the key to take ({"query": {...}, "key": ...})`;
    case '$relatedTo':
      return isObject(value) && isObject(value.object) && value.object.__type === 'Pointer' && isFieldPath(value.key)
        ? null : '$relatedTo needs a pointer and the key of its relation ({"object": {...}, "key": ...})';
    case '$or':
    case '$and':
    case '$nor':
      return !Array.isArray(value) || value.every(isObject) ? null : `${key} lists conditions, each a JSON object`;
    case '$text':
      return isObject(value) && isObject(value.$search)
        ? null : '$text needs a search ({"$search": {"$term": ...}})';
    default:
      return null;
  }
}

// Refuses query conditions that parse-server would answer with an internal
// error or that take far longer than any the app sends: a pattern that is no
// text, options that are no pattern options, "$exists" that is no yes or no,
// a relative time that is no text, a null among the values of "$all",
// geometry whose points can't be read, more branches, listed values,
// patterns or subqueries (counted over the whole query) than `limits`
// allows. Returns the number of subqueries.
function checkConditions(where) {
  const pending = [where];
  let listed = 0;
  let patterns = 0;
  let subqueries = 0;
  while (pending.length > 0) {
    const item = pending.pop();
    if (!item || typeof item !== 'object') continue;
    if (!Array.isArray(item)) {
      // A polygon compared as a value is read as [longitude, latitude] too.
      const corners = item.__type === 'Polygon' ? item.coordinates : undefined;
      if (corners !== undefined && !(Array.isArray(corners) && corners.every(isLongitudeLatitude))) {
        throw new Refusal(INVALID_QUERY, 'A polygon in a query needs corners [longitude, latitude] on the globe');
      }
      for (const [key, value] of Object.entries(item)) {
        if (branchOperators.has(key) && Array.isArray(value) && value.length > limits.branches) {
          throw new Refusal(INVALID_QUERY, `${key} may hold at most ${limits.branches} conditions`);
        }
        if (listOperators.has(key) && Array.isArray(value)) {
          listed += value.length;
          if (listed > limits.values) {
            throw new Refusal(INVALID_QUERY, `A query may list at most ${limits.values} values`);
          }
        }
        if (subqueryOperators.has(key) && ++subqueries > limits.subqueries) {
          throw new Refusal(INVALID_QUERY,
            `A query may hold at most ${limits.subqueries} subqueries ($inQuery, $notInQuery, $select, $dontSelect)`);
        }
        if (key === '$regex' && typeof value !== 'string') {
          throw new Refusal(INVALID_QUERY, '$regex must be a text');
        }
        if (key === '$regex' && ++patterns > limits.patterns) {
          throw new Refusal(INVALID_QUERY, `A query may hold at most ${limits.patterns} patterns`);
        }
        if (key === '$options' && !(typeof value === 'string' && regexOptions.test(value))) {
          throw new Refusal(INVALID_QUERY, '$options must be letters of "imxs"');
        }
        if (key === '$exists' && typeof value !== 'boolean') {
          throw new Refusal(INVALID_QUERY, '$exists must be true or false');
        }
        if (key === '$relativeTime' && typeof value !== 'string') {
          throw new Refusal(INVALID_QUERY, '$relativeTime must be a text');
        }
        if (key === '$all' && Array.isArray(value) && value.includes(null)) {
          throw new Refusal(INVALID_QUERY, '$all lists values, none of them null');
        }
        const problem = geometryProblem(key, value) || operandProblem(key, value);
        if (problem) throw new Refusal(INVALID_QUERY, problem);
      }
    }
    for (const inner of Object.values(item)) pending.push(inner);
  }
  return subqueries;
}

// Whether `value` (already well formed) may be saved in a field declared as `field`.
function fitsField(value, field) {
  if (value === null) return true;
  if (isObject(value) && value.__op === 'Delete') return true;
  const typed = isObject(value) ? value.__type : undefined;
  const op = isObject(value) ? value.__op : undefined;
  switch (field.type) {
    case 'String':
      return typeof value === 'string';
    case 'Number':
      return (typeof value === 'number' && Number.isFinite(value)) || op === 'Increment';
    case 'Boolean':
      return typeof value === 'boolean';
    case 'Date':
      return typed === 'Date';
    case 'Pointer':
      return typed === 'Pointer' && value.className === field.targetClass;
    case 'Relation':
      return (op === 'AddRelation' || op === 'RemoveRelation') && value.objects[0].className === field.targetClass;
    case 'File':
      return typed === 'File';
    case 'GeoPoint':
      return typed === 'GeoPoint';
    case 'Polygon':
      return typed === 'Polygon';
    case 'Array':
      return Array.isArray(value) || op === 'Add' || op === 'AddUnique' || op === 'Remove';
    case 'Object':
      return isObject(value) && typed === undefined && op === undefined;
    default:
      return false;
  }
}

function checkAcl(acl) {
  const valid = isObject(acl) && Object.values(acl).every((entry) => isObject(entry)
    && Object.entries(entry).every(([key, allowed]) => (key === 'read' || key === 'write') && typeof allowed === 'boolean'));
  if (!valid) throw new Refusal(INCORRECT_TYPE, 'An ACL maps ids to {"read": true/false, "write": true/false}');
}

// Every key of a saved body is a field of the class, with a value of its type.
function checkSave(body, name, fields) {
  if (!isObject(body)) throw new Refusal(INVALID_JSON, 'A saved object must be a JSON object');
  for (const [key, value] of Object.entries(body)) {
    if (requestKeys.has(key)) continue;
    if (key === 'ACL') {
      checkAcl(value);
      continue;
    }
    if (serverFields.has(key)) {
      // Set by the server; a client's value is ignored, but must be one.
      if (key === 'objectId' ? typeof value !== 'string'
        : !(isDateText(value) || (isObject(value) && value.__type === 'Date'))) {
        throw new Refusal(INCORRECT_TYPE, `${key} has a value of the wrong type`);
      }
      continue;
    }
    const field = fields[key];
    if (!field) throw new Refusal(INVALID_KEY_NAME, `The class ${name} has no field ${key}`);
    if (!fitsField(value, field)) throw new Refusal(INCORRECT_TYPE, `${name}.${key} must be of type ${field.type}`);
  }
}

// The settings of a query (in the address, or in the body of a POST that
// stands for a GET or HEAD): counts that are counts, names that are field
// names, conditions parse-server can answer, and no query plan. Returns the
// number of its subqueries.
function checkQuery(query) {
  if (query.explain !== undefined) throw new Refusal(OPERATION_FORBIDDEN, 'Query plans are not shown');
  for (const key of ['limit', 'skip']) {
    const value = query[key];
    if (value === undefined) continue;
    const text = typeof value === 'number' ? String(value) : value;
    if (typeof text !== 'string' || !/^\d{1,9}$/.test(text)) {
      throw new Refusal(INVALID_QUERY, `${key} must be a count of 0 or more`);
    }
  }
  for (const key of ['keys', 'excludeKeys', 'include', 'order']) {
    const value = query[key];
    if (value === undefined) continue;
    const names = Array.isArray(value) ? value : String(value).split(',');
    for (const raw of names) {
      const name = key === 'order' ? String(raw).replace(/^-/, '') : String(raw);
      if (key === 'include' && name === '*') continue;
      if (!name.split('.').every((part) => fieldName.test(part))) {
        throw new Refusal(INVALID_KEY_NAME, `${key} names a key that is no field name`);
      }
    }
  }
  const textLength = limits.textLength;
  let subqueries = 0;
  if (query.where !== undefined) {
    let where = query.where;
    if (typeof where === 'string') {
      try {
        where = JSON.parse(where);
      } catch (_) {
        throw new Refusal(INVALID_JSON, 'where is not valid JSON');
      }
    }
    if (!isObject(where)) throw new Refusal(INVALID_QUERY, 'where must be a JSON object');
    checkValues(where, { textLength });
    subqueries = checkConditions(where);
  }
  for (const [key, value] of Object.entries(query)) {
    if (key !== 'where') checkValues(value, { textLength });
  }
  return subqueries;
}

// Gives every file reference inside `value` an address under `base`.
function addFileAddresses(value, base) {
  const pending = [value];
  while (pending.length > 0) {
    const item = pending.pop();
    if (!item || typeof item !== 'object') continue;
    if (item.__type === 'File' && typeof item.name === 'string' && typeof item.url !== 'string') {
      item.url = base + encodeURIComponent(item.name);
    }
    for (const inner of Object.values(item)) pending.push(inner);
  }
}

// The route below the mount path as the router sees it (lower case, no
// trailing slash) and its segments as given (class names keep their case);
// null when the request is not for the mount path.
function routeOf(path, mountPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(path);
  } catch (_) {
    throw new Refusal(INVALID_JSON, 'The path is not valid percent-encoding');
  }
  if (decoded.includes('\u0000')) throw new Refusal(INVALID_JSON, 'The path may not contain NUL characters');
  const mount = mountPath.toLowerCase();
  if (!decoded.toLowerCase().startsWith(mount + '/') && decoded.toLowerCase() !== mount) return null;
  // parse-server takes a doubled first slash for one.
  const rest = decoded.slice(mount.length).replace(/^\/+/, '/').replace(/\/+$/, '');
  const segments = rest.split('/').filter((segment) => segment.length > 0);
  return { route: '/' + segments.join('/').toLowerCase(), segments };
}

// parse-server's own routes that save to a class, as /classes/<name> does.
const routeClasses = new Map([
  ['users', '_User'], ['sessions', '_Session'], ['installations', '_Installation'], ['roles', '_Role'],
]);

// The class a request saves to, or null.
function savedClass(method, route, segments) {
  const [first] = route.split('/').slice(1);
  if (first === 'classes' && segments.length >= 2) {
    if ((method === 'POST' && segments.length === 2) || (method === 'PUT' && segments.length === 3)) {
      return segments[1];
    }
  }
  if (routeClasses.has(first)) {
    if ((method === 'POST' && segments.length === 1) || (method === 'PUT' && segments.length === 2)) {
      return routeClasses.get(first);
    }
  }
  return null;
}

// Whether a request says it brings a body: a length above 0, or chunks.
function announcesBody(request) {
  const length = request.get('Content-Length');
  return request.get('Transfer-Encoding') !== undefined || (length !== undefined && length.trim() !== '0');
}

function sameSecret(given, secret) {
  if (typeof given !== 'string' || !secret) return false;
  const a = crypto.createHash('sha256').update(given).digest();
  const b = crypto.createHash('sha256').update(secret).digest();
  return crypto.timingSafeEqual(a, b);
}

// A request's address in the one spelling that parse-server's limits per
// client address match (they compare paths as given): the origin form
// ("/parse/login?..."), with escapes of letters, digits and "-._~" decoded
// and runs of slashes made one. Node takes the absolute form of HTTP/1.1
// ("http://user@host:port/parse/login") and the router finds the route by
// its path, and it decodes "%5FUser" in a class name: in those spellings a
// log-in or sign-up was served but never counted. Each spelling means the
// same resource (RFC 3986, 6.2.2). Applied before Express reads the address
// (server.js): Express keeps the absolute form's scheme and host aside when
// it starts on a request.
const unreserved = /^[A-Za-z0-9\-._~]$/;
function originForm(url) {
  const absolute = /^[A-Za-z][A-Za-z0-9+.-]*:\/\/[^/?#]*/.exec(url);
  const target = absolute ? url.slice(absolute[0].length) : url;
  const end = target.search(/[?#]/);
  const [path, rest] = end < 0 ? [target, ''] : [target.slice(0, end), target.slice(end)];
  const decoded = path.replace(/%([0-9A-Fa-f]{2})/g, (escape, hex) => {
    const character = String.fromCharCode(parseInt(hex, 16));
    return unreserved.test(character) ? character : escape;
  });
  return `/${decoded}`.replace(/\/{2,}/g, '/') + rest;
}

// `definitions` are the schema's classes ({className, fields}); parse-server's
// own classes (`systemFields`: their fields by class name) are declared with
// their fields, but accounts only ever take an address and a password.
// `masterKey` lets the server's own requests skip the field rules.
function createGuard(mountPath, { definitions = [], systemFields = {}, masterKey = '' } = {}) {
  const readJson = express.json({
    type: () => true,
    limit: limits.bodyBytes,
    verify: (request, response, bytes) => {
      request.bodyBytes = bytes.length;
    },
  });
  const classFields = new Map(Object.entries(systemFields).filter(([name]) => name !== '_Default'));
  classFields.set('_User', accountFields);
  for (const { className: name, fields } of definitions) {
    classFields.set(name, { ...(classFields.get(name) || {}), ...(fields || {}) });
  }

  return (request, response, next) => {
    // The server hands every request over in origin form (server.js); were
    // one to come otherwise, its limits would not count it.
    if (!request.url.startsWith('/')) {
      return refuse(response, INVALID_JSON, 'The address must be a path ("/parse/...")');
    }
    let where;
    try {
      where = routeOf(request.path, mountPath);
    } catch (refusal) {
      return refuse(response, refusal.code, refusal.message);
    }
    if (!where) return next();
    const { route, segments } = where;
    // Files and the account pages (forms) are not JSON requests.
    if (route.startsWith('/files/') || route === '/files' || route.startsWith('/apps/')) return next();
    if (route === '/batch' || route.startsWith('/batch/')) {
      return refuse(response, OPERATION_FORBIDDEN, 'Batch requests are not accepted');
    }
    try {
      if (Object.keys(request.query || {}).some((key) => key.includes('['))) {
        throw new Refusal(INVALID_QUERY, 'Address parameters are plain names, without brackets');
      }
      checkValues(request.query || {});
      for (const value of Object.values(request.query || {})) {
        let parsed;
        try {
          parsed = typeof value === 'string' ? JSON.parse(value) : undefined;
        } catch (_) {
          // Not JSON: the plain text was checked above.
        }
        checkValues(parsed);
      }
    } catch (refusal) {
      return refuse(response, refusal.code, refusal.message);
    }
    // A GET or HEAD that comes with a body is refused before the body is
    // read: attackers sent finds of 5,800 branches that way, and reading
    // them alone kept other users waiting. (parse-server merged that body into
    // the find; the app never sends one.)
    if ((request.method === 'GET' || request.method === 'HEAD') && announcesBody(request)) {
      // Nor is the body read after the answer: the connection goes with it.
      response.set('Connection', 'close');
      return refuse(response, INVALID_QUERY,
        'A GET or HEAD carries no body: a find\'s settings go in the address, or in a POST with "_method": "GET"');
    }
    // The body is read once here; parse-server then takes it as read.
    readJson(request, response, (error) => {
      if (error && error.type === 'entity.too.large') {
        return refuse(response, INVALID_JSON, `A request body may hold at most ${limits.bodyBytes} bytes`);
      }
      if (error) return refuse(response, INVALID_JSON, 'The request body is not valid JSON');
      const body = request.body;
      const master = sameSecret(request.get('X-Parse-Master-Key'), masterKey)
        || (isObject(body) && sameSecret(body._MasterKey, masterKey));
      // A POST may stand for another method (parse-server reads "_method").
      const overridden = request.method === 'POST' && isObject(body) && typeof body._method === 'string';
      const method = overridden ? body._method.toUpperCase() : request.method;
      // In capitals, as the limit on sign-ups (counted for "POST" only)
      // knows it: "post" reached the sign-up uncounted.
      if (overridden) body._method = method;
      // Express answers a HEAD as the GET of the same address.
      const isRead = method === 'GET' || method === 'HEAD';
      try {
        // parse-server loads no session for this address but to read it.
        if (route === '/sessions/me' && !isRead) {
          throw new Refusal(OPERATION_FORBIDDEN, 'The own session is only read here; a log-out ends it');
        }
        // A find's size first: walking a large body costs more than reading it.
        const isFind = isRead && request.method === 'POST';
        if (!master && isFind && request.bodyBytes > limits.queryBytes) {
          throw new Refusal(INVALID_QUERY, `A query may hold at most ${limits.queryBytes} bytes`);
        }
        checkValues(body, { textLength: master ? Infinity : limits.textLength });
        const isUser = route === '/users' || route.startsWith('/users/')
          || route === '/classes/_user' || route.startsWith('/classes/_user/');
        if (isUser && isObject(body) && Object.prototype.hasOwnProperty.call(body, 'authData')) {
          throw new Refusal(UNSUPPORTED_SERVICE, 'Accounts use an e-mail address and a password only');
        }
        if (!master) {
          // How many subqueries the find holds (server.js lets few such
          // finds run at once).
          request.subqueries = (isRead ? checkQuery(request.query || {}) : 0) + (isFind ? checkQuery(body) : 0);
          const name = savedClass(method, route, segments);
          if (name && !classFields.has(name)) throw new Refusal(OPERATION_FORBIDDEN, `Clients cannot save to ${name}`);
          if (name) checkSave(body, name, classFields.get(name));
        }
      } catch (refusal) {
        // Anything else is this guard's own fault: an error answer, never
        // an exception in the body reader's callback (that ends the process).
        if (!(refusal instanceof Refusal)) return next(refusal);
        return refuse(response, refusal.code, refusal.message);
      }
      addFileAddresses(body, `${request.protocol}://${request.get('host')}${mountPath}/files/`);
      next();
    });
  };
}

module.exports = { createGuard, isDateText, limits, originForm };
