// The npm codecs of the Pomelo protocol (pomelo-protocol 0.1.6, pomelo-protobuf
// 0.4.0) on the messages the C++ benchmark wrote to the file named by the first
// argument. It prints "ready", then serves the benchmark: each line it reads,
// "<operation> <times> <milliseconds>", measures that operation so many times
// for so long each and answers with one JSON line, {"ns": [...]}, nanoseconds
// per operation of each measurement ({"ns": []} for an unknown operation). The
// benchmark asks right after it measured its own side, so that both sides of
// a comparison run under the same load on the machine.
'use strict';
var fs = require('fs');
var protocol = require('pomelo-protocol');
var protobuf = require('pomelo-protobuf');
var Package = protocol.Package, Message = protocol.Message;

var input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
var route = input.protoRoute;
var protos = protobuf.parse(input.protoSchemas);
protobuf.init({encoderProtos: protos, decoderProtos: protos});

function measure(fn, ms) {
  var sink = 0;
  for (var i = 0; i < 2000; i++) sink += fn() ? 1 : 0;  // warm the JIT
  var runs = 0, start = process.hrtime.bigint(), elapsed = 0n, limit = BigInt(ms) * 1000000n;
  do {
    for (var j = 0; j < 1000; j++) sink += fn() ? 1 : 0;
    runs += 1000;
    elapsed = process.hrtime.bigint() - start;
  } while (elapsed < limit);
  if (sink < 0) console.log(sink);
  return Number(elapsed) / runs;
}

var jsonText = JSON.stringify(input.jsonPush);
var jsonBody = Buffer.from(jsonText);
var jsonPackage = Package.encode(Package.TYPE_DATA, Message.encode(0, Message.TYPE_PUSH, 1, input.jsonRouteCode, jsonBody));
var protoBody = protobuf.encode(route, input.protoPush);
var protoPackage = Package.encode(Package.TYPE_DATA, Message.encode(0, Message.TYPE_PUSH, 1, input.protoRouteCode, protoBody));

var operations = {
  framingEncode: function() {
    return Package.encode(Package.TYPE_DATA, Message.encode(0, Message.TYPE_PUSH, 1, input.jsonRouteCode, jsonBody));
  },
  framingDecode: function() { return Message.decode(Package.decode(jsonPackage).body); },
  jsonParse: function() { return JSON.parse(jsonBody.toString('utf8')); },
  jsonPushEncode: function() {
    return Package.encode(Package.TYPE_DATA,
        Message.encode(0, Message.TYPE_PUSH, 1, input.jsonRouteCode, Buffer.from(JSON.stringify(input.jsonPush))));
  },
  jsonPushDecode: function() {
    return JSON.parse(Message.decode(Package.decode(jsonPackage).body).body.toString('utf8'));
  },
  protoEncode: function() { return protobuf.encode(route, input.protoPush); },
  protoDecode: function() { return protobuf.decode(route, protoBody); },
  protoPushDecode: function() {
    return protobuf.decode(route, Message.decode(Package.decode(protoPackage).body).body);
  }
};

var pending = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', function(chunk) {
  pending += chunk;
  var end;
  while ((end = pending.indexOf('\n')) >= 0) {
    var words = pending.slice(0, end).trim().split(/\s+/);
    pending = pending.slice(end + 1);
    var fn = Object.prototype.hasOwnProperty.call(operations, words[0]) ? operations[words[0]] : null;
    var times = Math.min(Number(words[1]) || 1, 100), ms = Math.min(Number(words[2]) || 300, 10000);
    var ns = [];
    for (var k = 0; fn && k < times; k++) ns.push(measure(fn, ms));
    process.stdout.write(JSON.stringify({ns: ns}) + '\n');
  }
});
process.stdin.on('end', function() { process.exit(0); });
process.stdout.write('ready\n');
