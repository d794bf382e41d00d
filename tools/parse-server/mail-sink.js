'use strict';
// Mail adapter that appends every mail as one JSON line to a file instead of
// sending it, so that tests and local runs can read password-reset links.
const fs = require('fs');

function append(file, record) {
  fs.appendFileSync(file, JSON.stringify({ ...record, date: new Date().toISOString() }) + '\n', {
    mode: 0o600,
  });
}

function createMailSink(file) {
  return {
    sendMail({ to, subject, text }) {
      append(file, { kind: 'mail', to, subject, text });
      return Promise.resolve();
    },
    sendPasswordResetEmail({ link, appName, user }) {
      append(file, { kind: 'passwordReset', to: user.get('email'), appName, link });
      return Promise.resolve();
    },
    sendVerificationEmail({ link, appName, user }) {
      append(file, { kind: 'verification', to: user.get('email'), appName, link });
      return Promise.resolve();
    },
  };
}

module.exports = { createMailSink };
