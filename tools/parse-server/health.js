'use strict';
// The health check says "not ready" (503) while the database does not
// answer: parse-server's own check only knows whether the server started,
// and said "ok" with PostgreSQL gone while every request failed. The start
// scripts and the supervisor's users read it to tell a working backend from
// a half-dead one.
const timeoutMs = 2000;

// `databaseAnswers` resolves once the database has answered a trivial query.
function createHealthCheck(mountPath, databaseAnswers) {
  const healthPath = `${mountPath}/health`.toLowerCase();
  return (request, response, next) => {
    const path = request.path.toLowerCase().replace(/\/+$/, '');
    if (path !== healthPath && !path.startsWith(healthPath + '/')) return next();
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error('no answer')), timeoutMs);
    });
    Promise.race([databaseAnswers(), late]).then(() => {
      clearTimeout(timer);
      next();
    }, () => {
      clearTimeout(timer);
      response.status(503).set('Retry-After', '1').json({ status: 'not ready', error: 'The database does not answer' });
    });
  };
}

module.exports = { createHealthCheck };
