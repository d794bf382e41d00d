'use strict';
// Rules the server keeps itself, whatever a client sends. Requests with the
// master key (the server's own seeding and administration) pass unchecked.
/* global Parse */
const { userDataClasses } = require('./schema');

const forbidden = (message) => new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, message);

// A value the decoder could not read (a date that is no date) is refused
// here: answering with it would end the server. The request guard (guard.js)
// refuses such values first; this holds for every other way in.
function refuseUnreadableValues(request) {
  for (const key of request.object.dirtyKeys()) {
    const value = request.object.get(key);
    if (value instanceof Date && Number.isNaN(value.getTime())) {
      throw new Parse.Error(Parse.Error.INCORRECT_TYPE, `${key} is not a valid date`);
    }
  }
}

// A user's synchronised object always belongs to the session that saves it:
// "user_id" is the caller, the ACL lets the caller alone read and write it,
// and an object never moves to another owner.
function keepOwner(request) {
  refuseUnreadableValues(request);
  if (request.master) return;
  const user = request.user;
  if (!user) throw forbidden('A session is needed');
  const given = request.object.get('user_id');
  if (given !== undefined && (!given || given.id !== user.id)) {
    throw forbidden('An object belongs to the user who saves it');
  }
  if (request.original) {
    const owner = request.original.get('user_id');
    if (!owner || owner.id !== user.id) throw forbidden('Only the owner may change an object');
  }
  request.object.set('user_id', Parse.User.createWithoutData(user.id));
  const acl = new Parse.ACL();
  acl.setReadAccess(user.id, true);
  acl.setWriteAccess(user.id, true);
  request.object.setACL(acl);
}

for (const className of userDataClasses) {
  Parse.Cloud.beforeSave(className, keepOwner);
}

// An account is its e-mail address: the user name is the address, so nobody
// can take another person's address as a user name, and every account can
// reset its password.
Parse.Cloud.beforeSave(Parse.User, (request) => {
  refuseUnreadableValues(request);
  if (request.master) return;
  const username = request.object.get('username');
  const email = request.object.get('email');
  if (typeof email !== 'string' || email.length === 0) {
    throw new Parse.Error(Parse.Error.EMAIL_MISSING, 'An account needs an e-mail address');
  }
  if (username !== email) {
    throw new Parse.Error(Parse.Error.VALIDATION_ERROR, 'The user name must be the e-mail address');
  }
});
