'use strict';
// Classes and class-level permissions the server creates at start-up with its
// master key. Clients can never add classes or fields (the schema is locked).

const authenticated = { requiresAuthentication: true };
const nobody = {};

// Content everyone may read and only the master key may write: the help
// texts and the club and course directory.
const readOnly = {
  find: { '*': true },
  count: { '*': true },
  get: { '*': true },
  create: nobody,
  update: nobody,
  delete: nobody,
  addField: nobody,
};
const text = { type: 'String' };
const number = { type: 'Number' };
const flag = { type: 'Boolean' };
const to = (targetClass) => ({ type: 'Pointer', targetClass });
// A class may hold only one geographic point; further points are objects
// with "latitude" and "longitude".
const point = { type: 'Object' };

const content = {
  FAQ_Data: {
    answer_text: text, answertype_email_golfcoursedata: flag, answertype_email_udid: flag,
    answertype_text: flag, category: text, order: number, question_short_title: text,
    question_long_title: text, language: text, related_question: { type: 'Array' },
  },
  Support_Data: {
    email_support_golfcourse_data: text, email_support_missing_golfcourse_data: text,
    email_support_udid: text, subject_missing_golfcourse: text,
    subject_outdated_golfcourse_data: text, subject_support_request: text, language: text,
  },
  golf_clubs: {
    full_official_name: text, sortname: text, address_1: text, address_2: text, address_3: text,
    zip_code: text, city_town: text, country: text, state_province: text, phone: text, fax: text,
    email: text, website: text, thumbnail: { type: 'File' }, club_location: point,
    location: { type: 'GeoPoint' }, webtool_club_id: text,
  },
  golf_courses: {
    golf_clubs_id: to('golf_clubs'), name: text, long_name: text, scorecard_active: flag,
    gps_active: flag, measured_in: text,
  },
  golf_courses_properties_colours: { colour: text },
  golf_courses_properties: {
    property: text, golf_courses_properties_colour_id: to('golf_courses_properties_colours'),
  },
  golf_courses_data: {
    golf_courses_id: to('golf_courses'), active: number, slope_rating: number, course_rating: number,
    golf_courses_properties_id: to('golf_courses_properties'),
  },
  golf_courses_holes: {
    golf_courses_data_id: to('golf_courses_data'), number: number, meter: number, par: number,
    hcp: number,
  },
  golf_courses_holes_gps: {
    golf_courses_id: to('golf_courses'), number: number, gps_front: point, gps_center: point,
    gps_back: point,
  },
};

// The user's own synchronised data (archived rounds with their files,
// favourite players and clubs). Pointer permissions on "user_id" let a
// session find, get, change and delete only objects that point to its own
// user; the server's save rules (cloud.js) set "user_id" and an owner-only
// ACL to the saving session on every save and refuse a change of owner.
const ownObjects = {
  find: nobody,
  count: nobody,
  get: nobody,
  create: authenticated,
  update: nobody,
  delete: nobody,
  addField: nobody,
  readUserFields: ['user_id'],
  writeUserFields: ['user_id'],
};
const owner = to('_User');
const userData = {
  // "scorecardImageId": the round's archive id on the device that archived
  // it, so that a creation whose answer was lost is found, not made again.
  User_Archive_Data: {
    user_id: owner, title: text, subtitle: text, info: text, addedDate: { type: 'Date' }, isEdited: flag,
    scorecardImageId: text,
  },
  User_Archive_Files: {
    user_id: owner, archive_id: to('User_Archive_Data'), file_name: { type: 'File' }, file_type: text,
  },
  User_Favorites_Players: {
    user_id: owner, player_name: text, playingHCP_UserPref: number, handicapIndex1: number,
    handicapIndex2: number, handicap: number, deductionIndex: number, playingHCP_Calculated: number,
  },
  User_Favorites_Club: { user_id: owner, club_id: to('golf_clubs') },
};

// The fields that name one object of a class (unique-keys.js makes the
// database keep them unique): a round once per archive id of its user, a
// file once per type of its round. Every key starts with the owner: one
// user's objects never collide with, nor tell of, another's.
const roundUniqueKeys = {
  User_Archive_Data: ['user_id', 'scorecardImageId'],
  User_Archive_Files: ['user_id', 'archive_id', 'file_type'],
};
// A favourite player once per name of its user (as the app compares
// names), a favourite club once per club of its user.
const favouriteUniqueKeys = {
  User_Favorites_Players: ['user_id', 'player_name'],
  User_Favorites_Club: ['user_id', 'club_id'],
};
const uniqueKeys = { ...roundUniqueKeys, ...favouriteUniqueKeys };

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
  ...Object.entries(content).map(([className, fields]) => ({
    className,
    fields,
    classLevelPermissions: readOnly,
  })),
  ...Object.entries(userData).map(([className, fields]) => ({
    className,
    fields,
    classLevelPermissions: ownObjects,
  })),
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

module.exports = { definitions, uniqueKeys, userDataClasses: Object.keys(userData) };
