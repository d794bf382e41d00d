'use strict';
// Requests parse-server would answer with "internal server error" (500) are
// refused here first with a 400 and a Parse error code, so a client (or an
// attacker) learns that the request was wrong, not that the server broke:
// - batches: this parse-server's batch route fails on every sub-request
//   (the app never sends one), so a batch on anyone's objects is refused;
// - "authData" on a user: accounts are made and changed with an address and
//   a password only, never through another service's sign-in;
// - a NUL character in any text of a body or a query: PostgreSQL cannot
//   store or compare it.
// And a file reference without an address ({"__type": "File", "name": ...},
// as clients send it) gets one: the save rules' answer encodes every file it
// holds, and one without an address would end the whole server. Only the
// name is stored.
// Stored files are bodies of their own and pass unread.
const express = require('express');

const INVALID_JSON = 107;
const OPERATION_FORBIDDEN = 119;
const UNSUPPORTED_SERVICE = 252;

function refuse(response, code, error) {
  response.status(400).json({ code, error });
}

// True when any text or key inside `value` holds a NUL character.
function holdsNul(value) {
  const pending = [value];
  while (pending.length > 0) {
    const item = pending.pop();
    if (typeof item === 'string') {
      if (item.includes('\u0000')) return true;
    } else if (item && typeof item === 'object') {
      for (const [key, inner] of Object.entries(item)) {
        if (key.includes('\u0000')) return true;
        pending.push(inner);
      }
    }
  }
  return false;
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

// The query's values, and those that are JSON (where, keys) read as such.
function queryHoldsNul(query) {
  for (const value of Object.values(query || {})) {
    if (holdsNul(value)) return true;
    if (typeof value === 'string') {
      try {
        if (holdsNul(JSON.parse(value))) return true;
      } catch (_) {
        // Not JSON: the plain text was checked above.
      }
    }
  }
  return false;
}

function createGuard(mountPath, maxBodySize = '20mb') {
  const readJson = express.json({ type: () => true, limit: maxBodySize });
  return (request, response, next) => {
    if (!request.path.startsWith(mountPath + '/')) return next();
    const route = request.path.slice(mountPath.length);
    // Files and the account pages (forms) are not JSON requests.
    if (route.startsWith('/files/') || route.startsWith('/apps/')) return next();
    if (route === '/batch' || route.startsWith('/batch/')) {
      return refuse(response, OPERATION_FORBIDDEN, 'Batch requests are not accepted');
    }
    if (queryHoldsNul(request.query)) {
      return refuse(response, INVALID_JSON, 'Texts may not contain NUL characters');
    }
    // The body is read once here; parse-server then takes it as read.
    readJson(request, response, (error) => {
      if (error) return refuse(response, INVALID_JSON, 'The request body is not valid JSON');
      const body = request.body;
      if (holdsNul(body)) return refuse(response, INVALID_JSON, 'Texts may not contain NUL characters');
      addFileAddresses(body, `${request.protocol}://${request.get('host')}${mountPath}/files/`);
      const isUser = route === '/users' || route.startsWith('/users/');
      if (isUser && body && typeof body === 'object' && Object.prototype.hasOwnProperty.call(body, 'authData')) {
        return refuse(response, UNSUPPORTED_SERVICE, 'Accounts use an e-mail address and a password only');
      }
      next();
    });
  };
}

module.exports = { createGuard, holdsNul };
