// Test peer of the game-server client: a Pomelo 2.2.7 application (a master
// and one connector) listening on 127.0.0.1 only.
//
// Run as `node app.js [--heartbeat S] [--no-dict] [--no-protobuf]
// [--client-type TEXT] [--auth-token-file FILE]` with NODE_PATH pointing at the node_modules folder
// where pomelo 2.2.7 is installed. The process started so is a launcher: it
// runs the master as its child and starts it again, on other ports, when a
// port it chose was taken before the servers bound it. The master picks free
// ports, writes the application's configuration into a fresh temporary folder
// (the application base, whose "app" folder links to this one's), starts the
// connector as its child and prints "PORT <client port>" once the connector
// accepts clients. Each stops when its standard input closes or on SIGTERM;
// the connector stops when the master is gone. Options reach the master and
// the connector through the environment, which they inherit.
'use strict';
var childProcess = require('child_process');
var fs = require('fs');
var net = require('net');
var os = require('os');
var path = require('path');

var LOOPBACK = '127.0.0.1';
// The master's exit status when a server of its own could not bind its port.
var PORT_TAKEN = 75;
var ATTEMPTS = 5;

function exitOnStdinEnd(onEnd) {
  process.stdin.on('end', onEnd);
  process.stdin.on('error', onEnd);
  process.stdin.resume();
}

if (!process.env.ZARN_POMELO_ROLE) {
  // The launcher.
  var attempt = 0;
  var child = null;
  var announced = false;
  var stopping = false;
  var stop = function() {
    stopping = true;
    if (child) child.kill('SIGTERM');
    else process.exit(0);
  };
  var run = function() {
    ++attempt;
    child = childProcess.spawn(process.execPath, process.argv.slice(1), {
      env: Object.assign({}, process.env, {ZARN_POMELO_ROLE: 'master'}),
      stdio: ['pipe', 'pipe', 'inherit']
    });
    child.stdin.on('error', function() { /* the master is gone */ });
    child.stdout.on('data', function(chunk) {
      if (/^PORT \d+$/m.test(chunk.toString())) announced = true;
      process.stdout.write(chunk);
    });
    child.on('exit', function(code, signal) {
      child = null;
      if (!stopping && !announced && code === PORT_TAKEN && attempt < ATTEMPTS) {
        process.stderr.write('a port was taken before the peer bound it; starting again on other ports\n');
        return run();
      }
      process.exit(stopping ? 0 : code === null ? 1 : code);
    });
  };
  process.on('SIGTERM', stop);
  exitOnStdinEnd(stop);
  run();
  return;
}

// The connector's own ports (its rpc and client ports); it marks the
// application base once it listens on both, so the master announces a client
// port that this connector holds, never one that another process bound first.
var CONNECTOR_UP = 'connector-listening';
var connectorPorts = (process.env.ZARN_POMELO_CONNECTOR_PORTS || '').split(',').filter(Boolean).map(Number);
var connectorListening = [];
function noteListening(server) {
  var address = server.address();
  var port = address && address.port;
  if (connectorPorts.indexOf(port) < 0 || connectorListening.indexOf(port) >= 0) return;
  connectorListening.push(port);
  if (connectorListening.length === connectorPorts.length) {
    fs.writeFileSync(path.join(process.env.ZARN_POMELO_BASE, CONNECTOR_UP), String(process.pid));
  }
}

// Pomelo's master (admin) and rpc listeners bind every interface; every
// listener of this peer binds the loopback address instead.
var listen = net.Server.prototype.listen;
net.Server.prototype.listen = function() {
  if (process.env.ZARN_POMELO_MASTER_PID && process.env.ZARN_POMELO_MASTER_PID !== String(process.pid)) {
    this.once('listening', function() { noteListening(this); });
  }
  var args = Array.prototype.slice.call(arguments);
  if (typeof args[0] === 'number' || (typeof args[0] === 'string' && /^\d+$/.test(args[0]))) {
    if (typeof args[1] !== 'string') args.splice(1, 0, LOOPBACK);
    else args[1] = LOOPBACK;
  } else if (args[0] && typeof args[0] === 'object' && !(args[0] instanceof net.Server)) {
    args[0] = Object.assign({}, args[0], {host: LOOPBACK});
  }
  return listen.apply(this, args);
};

// The connector's TCP socket passes websocket-style options ({binary: true})
// as the encoding argument of write, which current Node refuses.
var TcpSocket = require('pomelo/lib/connectors/hybrid/tcpsocket');
TcpSocket.prototype.send = function(msg, options, cb) {
  if (typeof options === 'function') cb = options;
  this._socket.write(msg, typeof cb === 'function' ? cb : undefined);
};

var pomelo = require('pomelo');

// A listener whose port was taken ends the process with PORT_TAKEN.
process.on('uncaughtException', function(error) {
  process.stderr.write(String((error && error.stack) || error) + '\n');
  process.exit(error && error.code === 'EADDRINUSE' ? PORT_TAKEN : 1);
});

function option(name, fallback) {
  var i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

// The lowest port the system hands out by itself (to bind(0) and outgoing
// connections); ports below it are only taken by whoever names them, so a
// port chosen there stays free until the servers bind it.
function ephemeralLow() {
  try {
    var low = Number(fs.readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]);
    return low > 12000 ? low : 0;
  } catch (e) {
    return 0;
  }
}

function freePort(taken, done) {
  var low = ephemeralLow();
  var port = low ? 10000 + Math.floor(Math.random() * (low - 10000)) : 0;
  if (taken.indexOf(port) >= 0) return freePort(taken, done);
  var server = net.createServer();
  server.on('error', function() { freePort(taken, done); });
  server.listen(port, LOOPBACK, function() {
    var chosen = server.address().port;
    server.close(function() { done(chosen); });
  });
}


function writeBase(ports) {
  var base = fs.mkdtempSync(path.join(os.tmpdir(), 'zarn-pomelo-'));
  var config = path.join(base, 'config');
  fs.mkdirSync(config);
  var env = function(value) { return JSON.stringify({development: value, production: value}, null, 2); };
  fs.writeFileSync(path.join(config, 'master.json'), env({id: 'master-server-1', host: LOOPBACK, port: ports[0]}));
  fs.writeFileSync(path.join(config, 'servers.json'), env({connector: [
    {id: 'connector-server-1', host: LOOPBACK, port: ports[1], clientPort: ports[2], frontend: true}]}));
  ['dictionary.json', 'serverProtos.json', 'clientProtos.json'].forEach(function(name) {
    fs.copyFileSync(path.join(__dirname, 'config', name), path.join(config, name));
  });
  fs.symlinkSync(path.join(__dirname, 'app'), path.join(base, 'app'));
  return base;
}

function removeBase() {
  var base = process.env.ZARN_POMELO_BASE;
  if (base && process.env.ZARN_POMELO_MASTER_PID === String(process.pid)) {
    try { fs.rmSync(base, {recursive: true, force: true}); } catch (e) { /* already gone */ }
  }
}

// Waits until the connector listens on its ports, then reports the client
// port. (Polling the port alone could reach another process that bound it
// between this master's choice and the connector's bind.)
function announce(port) {
  if (!fs.existsSync(path.join(process.env.ZARN_POMELO_BASE, CONNECTOR_UP))) {
    return setTimeout(function() { announce(port); }, 50);
  }
  up = true;
  process.stdout.write('PORT ' + port + '\n');
}

function start() {
  var app = pomelo.createApp({base: process.env.ZARN_POMELO_BASE});
  app.set('name', 'zarn-pomelo-test-peer');
  app.configure('production|development', 'connector', function() {
    var clientType = process.env.ZARN_POMELO_CLIENT_TYPE;
    app.set('connectorConfig', {
      connector: pomelo.connectors.hybridconnector,
      heartbeat: Number(process.env.ZARN_POMELO_HEARTBEAT),
      useDict: process.env.ZARN_POMELO_DICT === '1',
      useProtobuf: process.env.ZARN_POMELO_PROTOBUF === '1',
      checkClient: clientType ? function(type) { return type === clientType; } : undefined
    });
  });
  app.start();
}

if (!process.env.ZARN_POMELO_BASE) {
  // The master. A port taken between the choice and the bind ends it, and
  // the launcher starts another; so does a connector that ends before the
  // client port answers (its rpc or client port was taken).
  var up = false;
  var spawn = childProcess.spawn;
  childProcess.spawn = function() {
    var connector = spawn.apply(this, arguments);
    connector.on('exit', function(code) {
      if (!up && code !== 0) process.exit(code === PORT_TAKEN ? PORT_TAKEN : 1);
    });
    return connector;
  };
  var ports = [];
  var next = function() {
    if (ports.length < 3) return freePort(ports, function(p) { ports.push(p); next(); });
    process.env.ZARN_POMELO_BASE = writeBase(ports);
    process.env.ZARN_POMELO_MASTER_PID = String(process.pid);
    process.env.ZARN_POMELO_CONNECTOR_PORTS = ports[1] + ',' + ports[2];
    process.env.ZARN_POMELO_HEARTBEAT = option('--heartbeat', '1');
    process.env.ZARN_POMELO_DICT = process.argv.indexOf('--no-dict') >= 0 ? '0' : '1';
    process.env.ZARN_POMELO_PROTOBUF = process.argv.indexOf('--no-protobuf') >= 0 ? '0' : '1';
    process.env.ZARN_POMELO_CLIENT_TYPE = option('--client-type', '');
    process.env.ZARN_POMELO_AUTH_TOKEN_FILE = option('--auth-token-file', '');
    process.on('exit', removeBase);
    process.on('SIGTERM', function() { process.exit(0); });
    exitOnStdinEnd(function() { process.exit(0); });
    start();
    announce(ports[2]);
  };
  next();
} else {
  // The connector: it lives as long as its master.
  var master = Number(process.env.ZARN_POMELO_MASTER_PID);
  setInterval(function() {
    try { process.kill(master, 0); } catch (e) { process.exit(0); }
  }, 200).unref();
  start();
}
