'use strict';
// Classes and class-level permissions the server creates at start-up with its
// master key. Clients can never add classes or fields (the schema is locked).

const authenticated = { requiresAuthentication: true };
const nobody = {};

const definitions = [
  {
    className: '_User',
    fields: {
      sCountryName: { type: 'String' },
      sLanguageCode: { type: 'String' },
    },
    // Sign-up is open; everything else needs a session. Each user record also
    // carries an owner-only ACL, so a session only ever sees its own record.
    classLevelPermissions: {
      find: authenticated,
      count: authenticated,
      get: authenticated,
      create: { '*': true },
      update: authenticated,
      delete: authenticated,
      addField: nobody,
      protectedFields: { '*': ['email'] },
    },
  },
  // Roles and installations are the server's own: clients can neither make
  // nor read them.
  ...['_Role', '_Installation'].map((className) => ({
    className,
    classLevelPermissions: {
      find: nobody,
      count: nobody,
      get: nobody,
      create: nobody,
      update: nobody,
      delete: nobody,
      addField: nobody,
      protectedFields: {},
    },
  })),
];

module.exports = { definitions };
