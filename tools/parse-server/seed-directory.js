'use strict';
// Puts the loopback directory's sample clubs (tools/loopback/data/directory:
// one JSON file per club with its courses, tees, holes and green positions,
// and the logos) into the backend's directory classes, so that a favourite
// club chosen from the directory links to a backend club and its courses
// reach the user's other devices.
//
//   node seed-directory.js <config.json> <directory folder>
//
// <config.json> is backend.sh's private configuration (port, application id,
// master key). A club already there (same "webtool_club_id") is left as it
// is, so running it again changes nothing; a club whose seeding failed
// halfway is removed again and tried at the next run.
const fs = require('fs');
const path = require('path');

async function main() {
  const [configFile, folder] = process.argv.slice(2);
  if (!configFile || !folder) {
    console.error('usage: node seed-directory.js <config.json> <directory folder>');
    process.exit(2);
  }
  const config = JSON.parse(fs.readFileSync(configFile, 'utf8'));
  const base = `http://127.0.0.1:${config.port}/parse`;
  const headers = {
    'X-Parse-Application-Id': config.appId,
    'X-Parse-Master-Key': config.masterKey,
  };

  async function call(method, route, body, contentType = 'application/json') {
    const response = await fetch(base + route, {
      method,
      headers: { ...headers, 'Content-Type': contentType },
      body: body === undefined ? undefined : contentType === 'application/json' ? JSON.stringify(body) : body,
      signal: AbortSignal.timeout(30000),
    });
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${answer.error || ''}`);
    return answer;
  }
  const find = async (className, where) =>
    (await call('GET', `/classes/${className}?where=${encodeURIComponent(JSON.stringify(where))}&limit=1000`))
      .results;
  const create = async (className, fields) => (await call('POST', `/classes/${className}`, fields)).objectId;
  const pointer = (className, objectId) => ({ __type: 'Pointer', className, objectId });
  const point = (pair) =>
    Array.isArray(pair) && pair.length === 2 ? { latitude: Number(pair[0]), longitude: Number(pair[1]) } : undefined;

  // Colours and tee properties are shared by every course.
  const shared = new Map();
  async function findOrCreate(className, fields) {
    const key = className + JSON.stringify(fields);
    if (!shared.has(key)) {
      shared.set(key, (async () => {
        const existing = await find(className, fields);
        return existing.length > 0 ? existing[0].objectId : create(className, fields);
      })());
    }
    return shared.get(key);
  }

  async function seedCourse(clubId, course) {
    const courseId = await create('golf_courses', {
      golf_clubs_id: pointer('golf_clubs', clubId),
      name: course.name || '',
      long_name: course.long_name || '',
      scorecard_active: course.scorecard_active === '1',
      gps_active: course.gps_active === '1',
      measured_in: course.measured_in || 'meter',
    });
    const pars = course.pars || [];
    const hcps = course.hcps || [];
    for (const tee of course.tees || []) {
      const colour = await findOrCreate('golf_courses_properties_colours', { colour: tee.colour || '' });
      const property = await findOrCreate('golf_courses_properties', {
        property: tee.property || '',
        golf_courses_properties_colour_id: pointer('golf_courses_properties_colours', colour),
      });
      const teeId = await create('golf_courses_data', {
        golf_courses_id: pointer('golf_courses', courseId),
        active: 1,
        slope_rating: Number(tee.slope_rating),
        course_rating: Number(tee.course_rating),
        golf_courses_properties_id: pointer('golf_courses_properties', property),
      });
      await Promise.all((tee.lengths || []).map((meter, index) =>
        create('golf_courses_holes', {
          golf_courses_data_id: pointer('golf_courses_data', teeId),
          number: index + 1,
          meter: Number(meter),
          par: Number(pars[index] || 0),
          hcp: Number(hcps[index] || 0),
        })));
    }
    await Promise.all((course.gps || []).map((hole, index) => {
      const fields = { golf_courses_id: pointer('golf_courses', courseId), number: index + 1 };
      for (const [name, key] of [['gps_front', 'front'], ['gps_center', 'center'], ['gps_back', 'back']]) {
        const at = point(hole[key]);
        if (at) fields[name] = at;
      }
      return create('golf_courses_holes_gps', fields);
    }));
  }

  async function seedClub(club) {
    const fields = { webtool_club_id: String(club.id) };
    for (const key of ['full_official_name', 'address_1', 'address_2', 'address_3', 'zip_code', 'city_town',
      'country', 'state_province', 'phone', 'email', 'website']) {
      if (typeof club[key] === 'string') fields[key] = club[key];
    }
    const latitude = Number(club.latitude);
    const longitude = Number(club.longitude);
    if (Number.isFinite(latitude) && Number.isFinite(longitude)) {
      fields.club_location = { latitude, longitude };
      fields.location = { __type: 'GeoPoint', latitude, longitude };
    }
    const logo = path.join(folder, 'logos', `${club.id}.jpg`);
    if (fs.existsSync(logo)) {
      const stored = await call('POST', `/files/${club.id}.jpg`, fs.readFileSync(logo), 'image/jpeg');
      fields.thumbnail = { __type: 'File', name: stored.name };
    }
    const clubId = await create('golf_clubs', fields);
    try {
      for (const course of club.courses || []) await seedCourse(clubId, course);
    } catch (error) {
      // Half a club is worse than none: the next run seeds it again.
      await call('DELETE', `/classes/golf_clubs/${clubId}`).catch(() => {});
      throw error;
    }
  }

  const clubsFolder = path.join(folder, 'clubs');
  let added = 0;
  for (const name of fs.readdirSync(clubsFolder).filter((file) => file.endsWith('.json')).sort()) {
    const club = JSON.parse(fs.readFileSync(path.join(clubsFolder, name), 'utf8'));
    if (!club.id || (await find('golf_clubs', { webtool_club_id: String(club.id) })).length > 0) continue;
    await seedClub(club);
    added += 1;
  }
  if (added > 0) console.error(`seed-directory: ${added} sample clubs added to the backend's directory`);
}

main().catch((error) => {
  console.error('seed-directory failed:', error && error.message ? error.message : error);
  process.exit(1);
});
