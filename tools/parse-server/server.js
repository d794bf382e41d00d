'use strict';
// Starts parse-server for Pinlore from a private configuration file written by
// backend.sh (mode 0600; it holds the master key and the database password).
// Writes "<state>/ready" once the schema is in place and the server listens
// on its port.
const fs = require('fs');
const path = require('path');
const { createMailSink } = require('./mail-sink');
const { definitions, uniqueKeys } = require('./schema');
const { enforceUniqueKeys } = require('./unique-keys');
const { createGuard, originForm } = require('./guard');
const { createHealthCheck } = require('./health');
const { answerResetsFirst } = require('./password-reset');
const { createRequestGate } = require('./request-gate');

// The server's log is its standard output and error (a file the supervisor
// keeps). A line that can't be written, on a full disk, is dropped and
// counted: Node ends the process on a failed write to them, and a stream
// that failed once would stay silent after the disk is freed.
function keepLoggingThroughWriteErrors() {
  let dropped = 0;
  for (const [stream, fd] of [[process.stdout, 1], [process.stderr, 2]]) {
    stream.write = (chunk, encoding, done) => {
      const bytes = typeof chunk === 'string' ? Buffer.from(chunk, typeof encoding === 'string' ? encoding : 'utf8') : chunk;
      try {
        if (dropped > 0) {
          fs.writeSync(fd, `parse-server: ${dropped} log lines could not be written (${new Date().toISOString()})\n`);
          dropped = 0;
        }
        fs.writeSync(fd, bytes);
      } catch (_) {
        dropped += 1;
      }
      const callback = typeof encoding === 'function' ? encoding : done;
      if (typeof callback === 'function') process.nextTick(callback);
      return true;
    };
  }
}

// Requests per client address that parse-server itself refuses beyond
// (429): every request, and attempts at a password (log-ins, password checks)
// with sign-ups and reset mails. Clients on 127.0.0.1 count only when
// `limitLocalClient` is set (parse-server leaves them out otherwise).
function rateLimits({ requestLimit, signInLimit, limitLocalClient }) {
  const common = { includeInternalRequests: Boolean(limitLocalClient) };
  const limits = [];
  if (requestLimit > 0) {
    limits.push({ ...common, requestPath: '*', requestTimeWindow: 10 * 60 * 1000, requestCount: requestLimit });
  }
  if (signInLimit > 0) {
    const window = { requestTimeWindow: 15 * 60 * 1000, requestCount: signInLimit };
    const message = 'Too many attempts from this address; try again in 15 minutes.';
    // Patterns with a tail: a query string or a trailing slash reaches the
    // same route, and must not pass by the limit.
    limits.push({ ...common, ...window, errorResponseMessage: message,
      requestPath: '/(login|verifyPassword|requestPasswordReset|verificationEmailRequest)(.*)' });
    limits.push({ ...common, ...window, errorResponseMessage: message, requestPath: '/(users|classes/_User)(.*)',
      requestMethods: ['POST'] });
  }
  return limits;
}

// Deletes the fields of `className` that parse-server does not give it.
async function dropAddedFields(appId, className, defaultColumns) {
  const Config = require('parse-server/lib/Config');
  const { database } = Config.get(appId);
  const schemas = await database.loadSchema({ clearCache: true });
  const { fields } = await schemas.getOneSchema(className, false, { clearCache: true });
  const added = Object.keys(fields)
    .filter((name) => !defaultColumns._Default[name] && !(defaultColumns[className] || {})[name]);
  if (added.length > 0) {
    await schemas.deleteFields(added, className, database);
    console.error(`parse-server: fields clients added to ${className} were deleted: ${added.join(', ')}`);
  }
}

// The unique keys of the user's classes, their doubles merged first. A
// failure is logged and the server runs on: the app adopts doubles too.
async function keepKeysUnique(databaseAdapter) {
  try {
    for (const { className, merged } of await enforceUniqueKeys(databaseAdapter._client, uniqueKeys)) {
      if (merged > 0) console.error(`parse-server: ${merged} doubled ${className} objects were merged`);
    }
  } catch (error) {
    console.error(`parse-server: the unique keys could not be made: ${error.message}`);
  }
}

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
  keepLoggingThroughWriteErrors();
  // parse-server logs to its standard output only (see above): its log
  // files would end the process on a full disk.
  process.env.PARSE_SERVER_LOGS_FOLDER = 'null';
  const { ParseServer } = require('parse-server');
  const { defaultColumns } = require('parse-server/lib/Controllers/SchemaController');
  // A reset is answered before the address is looked up, and mails each
  // address at most three times an hour, and so many addresses an hour.
  answerResetsFirst(require('parse-server/lib/Routers/UsersRouter').UsersRouter,
    { mailsPerHour: 3, capacity: config.resetAddresses || 10000 });
  const { FilesAdapter } = require('./files-adapter');
  const { createDatabaseAdapter, withUnpagedBudget } = require('./database');
  const databaseAdapter = createDatabaseAdapter(config.databaseURI);
  const guard = createGuard('/parse', { definitions, systemFields: defaultColumns, masterKey: config.masterKey });
  // One at a time: beside 16 clients sending the costliest of them, a
  // signed-in user then waits about as long as beside 16 sending finds of a
  // fifth of their size two at a time (bench/backend_stalls.sh); 32 waiting
  // let one such client of each of 32 addresses on, and the app's own find
  // (the holes of a club) meets the gate only behind such a crowd.
  const findsWithSubqueries = createRequestGate({ atOnce: 1, waiting: 32, name: 'finds with subqueries' });
  // The adapter's own connection pool (pg-promise) asks the database.
  const health = createHealthCheck('/parse', () => databaseAdapter._client.one('SELECT 1'));

  const parseServer = await ParseServer.startApp({
    appId: config.appId,
    clientKey: config.clientKey,
    masterKey: config.masterKey,
    masterKeyIps: ['127.0.0.1', '::1'],
    databaseAdapter,
    serverURL,
    publicServerURL: config.publicServerURL || serverURL,
    appName: 'Pinlore',
    host: '127.0.0.1',
    port: config.port,
    mountPath: '/parse',
    // Requests the server would answer with an internal error are refused
    // first, finds with subqueries take turns, and the health check asks the
    // database. Each request's subqueries share one budget of objects
    // (database.js).
    middleware: (request, response, next) => withUnpagedBudget(() => guard(request, response, (error) => {
      if (error) return next(error);
      const checked = () => health(request, response, next);
      return request.subqueries > 0 ? findsWithSubqueries(request, response, checked) : checked();
    })),
    // The owner of synchronised objects and the account policy.
    cloud: path.join(__dirname, 'cloud.js'),
    filesAdapter: new FilesAdapter({ filesSubDirectory: 'pinlore' }),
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
    // Guessing is slowed per client address (rateLimit), never by locking
    // the account: a lock-out let anyone lock an owner out, and its answer
    // told which addresses have an account.
    rateLimit: rateLimits(config),
    // Nesting and includes well beyond the app's own queries (subqueries two
    // deep, includes two deep and three at most). A page holds at most the
    // default 100 objects: turning 1,000 into an answer kept the server from
    // every other request for a good part of a second.
    requestComplexity: { queryDepth: 10, subqueryDepth: 4, includeDepth: 4, includeCount: 10 },
    maxLimit: 100,
    // Signed-in users store the files of their archived rounds; the default
    // list of refused extensions (HTML and the like) stays in force.
    fileUpload: { enableForPublic: false, enableForAnonymousUser: false, enableForAuthenticatedUser: true },
    allowClientClassCreation: false,
    // Fields a client added before the schema was locked for fields go at
    // start-up: they could fill the table to PostgreSQL's column limit.
    schema: {
      definitions, lockSchemas: true, strict: true, deleteExtraFields: true,
      // Sessions are parse-server's own class (declaring it breaks the
      // clean-up above), but clients could add fields to it too.
      afterMigration: async () => {
        await dropAddedFields(config.appId, '_Session', defaultColumns);
        await keepKeysUnique(databaseAdapter);
      },
    },
    logsFolder: null,
    // Request bodies carry passwords; keep the logs to warnings and errors.
    logLevel: 'warn',
    // The save rules' messages are built (each saved object as text) even
    // when their level is not logged; a refused save is logged as the
    // request's error anyway.
    logLevels: { triggerAfter: 'silent', triggerBeforeSuccess: 'silent', triggerBeforeError: 'silent',
      cloudFunctionSuccess: 'silent' },
    verifyServerUrl: false,
  });

  // startApp also returns when the port could not be opened (another
  // program holds it); "ready" means this server answers on its port.
  if (!parseServer.server || !parseServer.server.listening) {
    console.error(`parse-server could not listen on 127.0.0.1:${config.port}`);
    process.exit(1);
  }
  // Every request in one spelling of its address, before Express reads it:
  // the limits per client address count each spelling. Added before any
  // request can be read (the server started listening in this same turn).
  parseServer.server.prependListener('request', (request) => {
    request.url = originForm(request.url);
  });
  fs.writeFileSync(path.join(stateDir, 'ready'), `${process.pid}\n`);
}

process.on('SIGTERM', () => process.exit(0));
process.on('SIGINT', () => process.exit(0));

main().catch((error) => {
  console.error('parse-server failed to start:', error && error.message ? error.message : error);
  process.exit(1);
});
