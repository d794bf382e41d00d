'use strict';
// Starts parse-server for Pinlore from a private configuration file written by
// backend.sh (mode 0600; it holds the master key and the database password).
// Writes "<state>/ready" once the schema is in place and the server listens
// on its port.
const fs = require('fs');
const path = require('path');
const { createMailSink } = require('./mail-sink');
const { definitions } = require('./schema');
const { createGuard } = require('./guard');

async function main() {
  const configFile = process.argv[2];
  if (!configFile) {
    console.error('usage: node server.js <config.json>');
    process.exit(2);
  }
  const config = JSON.parse(fs.readFileSync(configFile, 'utf8'));
  const stateDir = path.dirname(path.resolve(configFile));
  const serverURL = `http://127.0.0.1:${config.port}/parse`;

  // parse-server's default logger and the files adapter write below the
  // working directory, so move into the state folder before loading them.
  process.chdir(stateDir);
  const { ParseServer } = require('parse-server');
  const FSFilesAdapter = require('@parse/fs-files-adapter');
  const { createDatabaseAdapter } = require('./database');

  const parseServer = await ParseServer.startApp({
    appId: config.appId,
    clientKey: config.clientKey,
    masterKey: config.masterKey,
    masterKeyIps: ['127.0.0.1', '::1'],
    databaseAdapter: createDatabaseAdapter(config.databaseURI),
    serverURL,
    publicServerURL: config.publicServerURL || serverURL,
    appName: 'Pinlore',
    host: '127.0.0.1',
    port: config.port,
    mountPath: '/parse',
    // Requests the server would answer with an internal error are refused first.
    middleware: createGuard('/parse', { definitions, masterKey: config.masterKey }),
    // The owner of synchronised objects and the account policy.
    cloud: path.join(__dirname, 'cloud.js'),
    filesAdapter: new FSFilesAdapter({ filesSubDirectory: 'pinlore' }),
    emailAdapter: createMailSink(path.join(stateDir, 'mail.jsonl')),
    // E-mail addresses are not verified: the app lets a new account log in
    // at once, as it always has.
    verifyUserEmails: false,
    preventLoginWithUnverifiedEmail: false,
    enforcePrivateUsers: true,
    // Accounts are only ever made with an address and a password.
    enableAnonymousUsers: false,
    passwordPolicy: {
      // At least 8 characters (code points).
      validatorPattern: /^[\s\S]{8,}$/u,
      // A reset link works for an hour, then a new one must be asked for.
      resetTokenValidityDuration: 60 * 60,
      // The answer to a reset request does not tell whether the address is
      // registered.
      resetPasswordSuccessOnInvalidEmail: true,
    },
    // Five wrong passwords in a row lock the account for 15 minutes (or
    // until its password is reset).
    accountLockout: { threshold: 5, duration: 15, unlockOnPasswordReset: true },
    // Signed-in users store the files of their archived rounds; the default
    // list of refused extensions (HTML and the like) stays in force.
    fileUpload: { enableForPublic: false, enableForAnonymousUser: false, enableForAuthenticatedUser: true },
    allowClientClassCreation: false,
    // Fields a client added before the schema was locked for fields go at
    // start-up: they could fill the table to PostgreSQL's column limit.
    schema: { definitions, lockSchemas: true, strict: true, deleteExtraFields: true },
    logsFolder: path.join(stateDir, 'logs'),
    // Request bodies carry passwords; keep the logs to warnings and errors.
    logLevel: 'warn',
    verifyServerUrl: false,
  });

  // startApp also returns when the port could not be opened (another
  // program holds it); "ready" means this server answers on its port.
  if (!parseServer.server || !parseServer.server.listening) {
    console.error(`parse-server could not listen on 127.0.0.1:${config.port}`);
    process.exit(1);
  }
  fs.writeFileSync(path.join(stateDir, 'ready'), `${process.pid}\n`);
}

process.on('SIGTERM', () => process.exit(0));
process.on('SIGINT', () => process.exit(0));

main().catch((error) => {
  console.error('parse-server failed to start:', error && error.message ? error.message : error);
  process.exit(1);
});
