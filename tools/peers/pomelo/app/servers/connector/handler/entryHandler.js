// Routes of the test peer's connector. Each answers what a client test needs
// to see the protocol at work: echoes (JSON and protobuf), pushes on demand,
// a notify that comes back as a push, a kick, and a server that falls silent.
module.exports = function(app) {
  return new Handler(app);
};

var Handler = function(app) {
  this.app = app;
};

var connector = function(app) {
  return app.components.__connector__;
};

// The request body as the client sent it, without the route the server adds.
var body = function(msg) {
  var copy = {};
  for (var key in msg) if (key !== '__route__') copy[key] = msg[key];
  return copy;
};

// The reply is the request body itself.
Handler.prototype.echo = function(msg, session, next) {
  next(null, body(msg));
};

// The same on a route with protobuf schemas both ways.
Handler.prototype.protoEcho = function(msg, session, next) {
  next(null, body(msg));
};

// {"route", "count", "body"}: pushes body count times on route, then replies.
Handler.prototype.push = function(msg, session, next) {
  var count = msg.count || 1;
  var app = this.app;
  var sent = 0;
  var sendOne = function() {
    if (sent === count) {
      return next(null, {code: 200, pushed: count});
    }
    sent++;
    connector(app).send(null, msg.route, msg.body, [session.id], {}, function(err) {
      if (err) return next(err, {code: 500});
      sendOne();
    });
  };
  sendOne();
};

// A notify: no reply; its body comes back as the push "onNotified".
Handler.prototype.note = function(msg, session, next) {
  connector(this.app).send(null, 'onNotified', body(msg), [session.id], {}, function() {});
  next();
};

// Replies, then kicks this session with {"reason": msg.reason}.
Handler.prototype.kickMe = function(msg, session, next) {
  var app = this.app;
  next(null, {code: 200});
  setTimeout(function() {
    app.get('sessionService').kickBySessionId(session.id, msg.reason || 'kick');
  }, 50);
};

// Replies, then sends nothing more on this connection (heartbeats included),
// so that the client's silence watch ends it.
Handler.prototype.silence = function(msg, session, next) {
  next(null, {code: 200});
  setTimeout(function() {
    var socket = session.__session__ && session.__session__.__socket__;
    if (socket) socket.sendRaw = function() {};
  }, 50);
};
