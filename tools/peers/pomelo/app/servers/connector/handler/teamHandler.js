// The team routes of the test peer's connector.
//
//   leaveTeam     {"data": {}}; each call is counted for "left"
//   left          {"data": {"count": <leaveTeam calls so far>}}
//   startMission  {"missionId"}: the team mission starts in the battle room
//                 the peer was started with (--battle-room PORT on
//                 127.0.0.1, --battle-room-code-file, --battle-room-record):
//                 the reply {"data": {}}, then the push "onBattleEvent"
//                 (eventType 1) with the room's address, code, the mission
//                 and the player (camp 1); once the room's record says it
//                 has ended, the push "onTeamMissionEvent" (eventType 7,
//                 with the mission). Code 500 without a battle room.
'use strict';
var fs = require('fs');

module.exports = function(app) {
  return new Handler(app);
};

var Handler = function(app) {
  this.app = app;
};

var state = {count: 0};
var POLL_MS = 100;
var MAX_POLLS = 6000;  // ten minutes: a room that never ends is given up

Handler.prototype.leaveTeam = function(msg, session, next) {
  state.count++;
  next(null, {code: 200, transId: msg.transId, data: {}});
};

Handler.prototype.left = function(msg, session, next) {
  next(null, {code: 200, transId: msg.transId, data: {count: state.count}});
};

function roomEnded(record) {
  try {
    return JSON.parse(fs.readFileSync(record, 'utf8')).ended === true;
  } catch (e) {
    return false;  // not written yet, or being replaced
  }
}

Handler.prototype.startMission = function(msg, session, next) {
  var port = Number(process.env.ZARN_POMELO_BATTLE_ROOM);
  var codeFile = process.env.ZARN_POMELO_BATTLE_ROOM_CODE_FILE;
  var record = process.env.ZARN_POMELO_BATTLE_ROOM_RECORD;
  if (!port || !codeFile || !record) {
    return next(null, {code: 500, transId: msg.transId, data: 'no battle room'});
  }
  var connector = this.app.components.__connector__;
  var missionId = msg.missionId;
  var push = {
    eventType: 1, areaId: 31, host: '127.0.0.1', port: port, secretCode: fs.readFileSync(codeFile, 'utf8').trim(),
    missionId: missionId, players: [{uid: 1001, camp: 1}]
  };
  next(null, {code: 200, transId: msg.transId, data: {}});
  connector.send(null, 'onBattleEvent', push, [session.id], {}, function() {});
  var polls = 0;
  var timer = setInterval(function() {
    if (++polls > MAX_POLLS) return clearInterval(timer);
    if (!roomEnded(record)) return;
    clearInterval(timer);
    connector.send(null, 'onTeamMissionEvent', {eventType: 7, missionId: missionId}, [session.id], {}, function() {});
  }, POLL_MS);
};
