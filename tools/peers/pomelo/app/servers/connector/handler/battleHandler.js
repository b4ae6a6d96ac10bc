// The battle routes of the test peer's connector: the end-of-battle reports
// of the client battles and the return to or the leaving of an open battle
// room. Each reply is {"code", "transId" (the request's), "data"}.
//
//   endMissionBattle, endBossBattle, endEndlessBattle, endRaceBattle,
//   endProfessionBattle, endAttckWordBoss, endUltimateBattle,
//   endHolyTempleMission, endSpilingBattle, endTalentMission, endXpMission,
//   endEndlessTowerBattle, endResourceBattle
//                   answer the next scripted answer of their route, else
//                   code 200 with {"route", "body" (the request), "heros": [],
//                   "attackCount": 2} as "data"
//   returnRoom      {"data": {}}; the server would restart the room's pushes
//   leaveRoom       {"data": {}}, or a scripted answer
//   script          {"route" (a method name above), "answers": [...]}: the
//                   next answers of route, in order, each one of
//                   {"code": N, "data": ...} (sent as given, code 200 when
//                   absent) or {"drop": true} (never answered)
//   received        the battle requests since the last call:
//                   {"data": [{"route", "body"}...]}
'use strict';

module.exports = function(app) {
  return new Handler(app);
};

var Handler = function(app) {
  this.app = app;
};

var state = {answers: {}, received: []};

// The request body without the route the server adds.
function body(msg) {
  var copy = {};
  for (var key in msg) if (key !== '__route__') copy[key] = msg[key];
  return copy;
}

function answer(route, msg, next, fallback) {
  state.received.push({route: route, body: body(msg)});
  var queued = state.answers[route];
  var scripted = queued && queued.length ? queued.shift() : null;
  if (scripted && scripted.drop) return;
  var reply = scripted ? JSON.parse(JSON.stringify(scripted)) : fallback;
  if (reply.code === undefined) reply.code = 200;
  reply.transId = msg.transId;
  next(null, reply);
}

['endMissionBattle', 'endBossBattle', 'endEndlessBattle', 'endRaceBattle', 'endProfessionBattle',
  'endAttckWordBoss', 'endUltimateBattle', 'endHolyTempleMission', 'endSpilingBattle', 'endTalentMission',
  'endXpMission', 'endEndlessTowerBattle', 'endResourceBattle'].forEach(function(route) {
  Handler.prototype[route] = function(msg, session, next) {
    answer(route, msg, next, {data: {route: route, body: body(msg), heros: [], attackCount: 2}});
  };
});

Handler.prototype.returnRoom = function(msg, session, next) {
  answer('returnRoom', msg, next, {data: {}});
};

Handler.prototype.leaveRoom = function(msg, session, next) {
  answer('leaveRoom', msg, next, {data: {}});
};

Handler.prototype.script = function(msg, session, next) {
  state.answers[msg.route] = (state.answers[msg.route] || []).concat(msg.answers || []);
  next(null, {code: 200, transId: msg.transId, data: {}});
};

Handler.prototype.received = function(msg, session, next) {
  var received = state.received;
  state.received = [];
  next(null, {code: 200, transId: msg.transId, data: received});
};
