// The team routes of the test peer's connector.
//
//   leaveTeam   {"data": {}}; each call is counted for "left"
//   left        {"data": {"count": <leaveTeam calls so far>}}
'use strict';

module.exports = function(app) {
  return new Handler(app);
};

var Handler = function(app) {
  this.app = app;
};

var state = {count: 0};

Handler.prototype.leaveTeam = function(msg, session, next) {
  state.count++;
  next(null, {code: 200, transId: msg.transId, data: {}});
};

Handler.prototype.left = function(msg, session, next) {
  next(null, {code: 200, transId: msg.transId, data: {count: state.count}});
};
