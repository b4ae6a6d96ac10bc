// The game's own routes on the test peer's connector: entering the game and a
// few ordinary requests, each reply {"code", "transId" (the request's), ...}.
//
//   enterGame       checks "uid", "token" (the text of the file named by
//                   ZARN_POMELO_AUTH_TOKEN_FILE when set, else any text) and
//                   "relogin"; replies code 200 with the generated player
//                   data tree as "data" and the server time "ts"; a wrong
//                   token gets code 401
//   afterEnterGame  {"data": {"roomId": 0}}
//   getInfo         {"data": {"seen": <requests so far>, "body": <the request>}}
//                   and the keys of the request's "reply" object beside them
//   levelUp         adds 1 to the player's level: {"player_info": {"level"}}
//   heroes          {"heros": [...], "player_info": {...}} in one reply
//   setFaults       {"route" (a method name above), "mode", "ms", "times"}: the next `times` replies
//                   of route (every one when absent) are delayed by ms
//                   ("delay"), never sent ("drop"), or sent after the reply of
//                   the following request of any route ("reorder")
//   log             what the peer received since the last log request:
//                   {"data": [{"route", "transId", "uid", "relogin"}...]}
'use strict';
var fs = require('fs');
var playerData = require('../playerData');

module.exports = function(app) {
  return new Handler(app);
};

var Handler = function(app) {
  this.app = app;
};

var state = {faults: {}, held: null, received: [], level: 10, authToken: null};

function authToken() {
  if (state.authToken === null) {
    var file = process.env.ZARN_POMELO_AUTH_TOKEN_FILE;
    state.authToken = file ? fs.readFileSync(file, 'utf8').trim() : '';
  }
  return state.authToken;
}

// Sends reply through next, as the route's fault (if any) says.
function answer(route, msg, next, reply) {
  reply.transId = msg.transId;
  if (reply.code === undefined) reply.code = 200;
  state.received.push({route: route, transId: msg.transId, uid: msg.uid, relogin: msg.relogin});
  var release = state.held;
  state.held = null;
  var send = function() {
    next(null, reply);
    if (release) release();
  };
  var fault = state.faults[route];
  if (fault && fault.times !== 0) {
    if (fault.times > 0) fault.times--;
    if (fault.mode === 'drop') return release && release();
    if (fault.mode === 'delay') return setTimeout(send, fault.ms || 0);
    if (fault.mode === 'reorder') {
      state.held = function() { next(null, reply); };
      return release && release();
    }
  }
  send();
}

Handler.prototype.enterGame = function(msg, session, next) {
  var expected = authToken();
  if (typeof msg.uid !== 'number' || typeof msg.token !== 'string' || (expected && msg.token !== expected) ||
      (msg.relogin !== 0 && msg.relogin !== 1)) {
    return answer('enterGame', msg, next, {code: 401, data: 'not signed in'});
  }
  answer('enterGame', msg, next, {data: playerData.generate(msg.uid, state.level), ts: Math.floor(Date.now() / 1000)});
};

Handler.prototype.afterEnterGame = function(msg, session, next) {
  answer('afterEnterGame', msg, next, {data: {roomId: 0}});
};

Handler.prototype.getInfo = function(msg, session, next) {
  var copy = {};
  for (var key in msg) if (key !== '__route__') copy[key] = msg[key];
  state.seen = (state.seen || 0) + 1;
  var reply = {data: {seen: state.seen, body: copy}};
  if (msg.reply && typeof msg.reply === 'object') for (var k in msg.reply) reply[k] = msg.reply[k];
  answer('getInfo', msg, next, reply);
};

Handler.prototype.levelUp = function(msg, session, next) {
  state.level++;
  answer('levelUp', msg, next, {player_info: {level: state.level}, data: {level: state.level}});
};

Handler.prototype.heroes = function(msg, session, next) {
  answer('heroes', msg, next, {player_info: {coin: 777}, heros: [playerData.hero(9001, 901)], data: {}});
};

Handler.prototype.setFaults = function(msg, session, next) {
  state.faults[msg.route] = {mode: msg.mode, ms: msg.ms, times: msg.times === undefined ? -1 : msg.times};
  next(null, {code: 200, transId: msg.transId});
};

Handler.prototype.log = function(msg, session, next) {
  var received = state.received;
  state.received = [];
  next(null, {code: 200, transId: msg.transId, data: received});
};
