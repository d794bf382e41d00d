'use strict';
// parse-server's PostgreSQL adapter, with the database's refusals of a
// request's own values answered as the client's fault. PostgreSQL refuses a
// regular expression it cannot compile, a date that is no date, a negative
// limit or a key that is no column with an error parse-server does not know,
// and parse-server answers every such error with "internal server error"
// (500). Errors of the data-exception class (SQLSTATE 22xxx) and unknown
// columns (42703) become Parse errors (400) here, as do reads that need a
// database type or function this server lacks (42704, 42883), reads whose
// search text the database cannot parse (42601: a "$text" term such as
// "a & | b"), reads that name a search language that is no name (42602:
// "a b") or lies in a schema the database lacks (3F000: "x.german"), reads
// that compare a field with a value of a kind it cannot
// take (42846: "$geoIntersects" on a point; 42804 and 42P18: a list of
// numbers and yes-or-no values, or an empty list, where one value belongs)
// and reads whose geometry PostGIS can't parse (its own errors carry the
// internal-error code XX000: "$nearSphere" on a field that holds text);
// everything else, the server's own faults among it, stays as it was.
const { AsyncLocalStorage } = require('async_hooks');
const Parse = require('parse/node').Parse;
const PostgresStorageAdapter = require('parse-server/lib/Adapters/Storage/Postgres/PostgresStorageAdapter').default;

const reads = ['find', 'count', 'distinct', 'aggregate'];
const writes = ['createObject', 'updateObjectsByQuery', 'findOneAndUpdate', 'upsertOneObject', 'deleteObjectsByQuery'];

// The Parse error for a database error caused by the request, or null.
function requestError(error, isRead) {
  if (!error || error instanceof Parse.Error || typeof error.code !== 'string') return null;
  if (error.code === '42703') return new Parse.Error(Parse.Error.INVALID_KEY_NAME, 'The request names a field the class does not have');
  // A query that needs database types or functions this server lacks (the
  // geometry of a proximity query) can't be run here, whatever it asks.
  if ((error.code === '42704' || error.code === '42883') && isRead) {
    return new Parse.Error(Parse.Error.INVALID_QUERY, 'This server cannot run the query: the database lacks what it needs');
  }
  if (error.code === 'XX000' && isRead && /^lwgeom/.test(error.file || '')) {
    return new Parse.Error(Parse.Error.INVALID_QUERY, `The query compares a field that holds no geometry: ${error.message}`);
  }
  if (['42601', '42602', '3F000', '42846', '42804', '42P18'].includes(error.code) && isRead) {
    return new Parse.Error(Parse.Error.INVALID_QUERY, `The database cannot run the query as asked: ${error.message}`);
  }
  if (error.code.startsWith('22')) {
    return new Parse.Error(isRead ? Parse.Error.INVALID_QUERY : Parse.Error.INCORRECT_TYPE,
      `The database refused a value of the request: ${error.message}`);
  }
  return null;
}

// The most objects the finds without a page of one request may match
// together. Every find a client asks for gets a page (at most 100
// objects); a subquery ($inQuery, $notInQuery, $select, $dontSelect) gets
// none, and ten of them matching a thousand clubs each kept every other
// user waiting a third of a second. The app's subqueries match a club's
// courses and their tees (a club of 100 courses with two tees each matches
// 300), and the server's own unpaged reads (a user by name, a session's
// roles) a few. Finds with subqueries take turns (server.js), which bounds
// what many of them cost together.
const unpagedMatches = 1000;

// What one request has left to match without a page (see withUnpagedBudget).
const requestBudget = new AsyncLocalStorage();

// Runs `handle` (a request's handling, through to its answer) with a
// budget of `unpagedMatches` objects for its finds without a page.
function withUnpagedBudget(handle) {
  return requestBudget.run({ left: unpagedMatches }, handle);
}

// Reads at most what the request has left, and one more: a find without a
// page that would match more is refused, not cut short. Outside a request
// each such find has the whole budget.
function boundUnpagedFind(find) {
  return (className, schema, query, options = {}) => {
    // One object named by its id: the server's own read of a session's user
    // (whenever its cache has lapsed) costs nothing of the budget, so what a
    // request may match does not depend on the cache's timing.
    const oneById = query !== null && typeof query === 'object' && typeof query.objectId === 'string';
    if (options.limit !== undefined || oneById) return find(className, schema, query, options);
    const budget = requestBudget.getStore() || { left: unpagedMatches };
    return Promise.resolve(find(className, schema, query, { ...options, limit: budget.left + 1 }))
      .then((objects) => {
        if (objects.length > budget.left) {
          throw new Parse.Error(Parse.Error.INVALID_QUERY,
            `The subqueries of one request may match at most ${unpagedMatches} objects together; ask for fewer`);
        }
        budget.left -= objects.length;
        return objects;
      });
  };
}

// The field compared with a relative time ({"$gt": {"$relativeTime": ...}})
// that the class does not have, or null: parse-server reads such a field's
// type before the database could refuse the field, and fails on the
// missing field with an internal error.
function unknownRelativeTimeField(schema, where) {
  const fields = (schema && schema.fields) || {};
  const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
  const pending = [where];
  while (pending.length > 0) {
    const item = pending.pop();
    if (!isObject(item)) continue;
    for (const [key, value] of Object.entries(item)) {
      if (['$or', '$and', '$nor'].includes(key) && Array.isArray(value)) {
        pending.push(...value);
      } else if (isObject(value) && !key.includes('.') && !Object.prototype.hasOwnProperty.call(fields, key)
        && Object.values(value).some((operand) => isObject(operand) && operand.$relativeTime !== undefined)) {
        return key;
      }
    }
  }
  return null;
}

function refuseUnknownRelativeTimeFields(find) {
  return (className, schema, query, options) => {
    const field = unknownRelativeTimeField(schema, query);
    if (field !== null) {
      return Promise.reject(new Parse.Error(Parse.Error.INVALID_KEY_NAME, `The class ${className} has no field ${field}`));
    }
    return find(className, schema, query, options);
  };
}

function createDatabaseAdapter(uri) {
  const adapter = new PostgresStorageAdapter({ uri, collectionPrefix: '' });
  adapter.find = refuseUnknownRelativeTimeFields(boundUnpagedFind(adapter.find.bind(adapter)));
  for (const name of [...reads, ...writes]) {
    const original = adapter[name].bind(adapter);
    const isRead = reads.includes(name);
    adapter[name] = (...args) => Promise.resolve(original(...args)).catch((error) => {
      throw requestError(error, isRead) || error;
    });
  }
  return adapter;
}

module.exports = { createDatabaseAdapter, withUnpagedBudget };
