// The npm codecs of the Pomelo protocol (pomelo-protocol 0.1.6, pomelo-protobuf
// 0.4.0) on the messages the C++ benchmark wrote to the file named by the first
// argument. Prints one JSON object: nanoseconds per operation by name.
'use strict';
var fs = require('fs');
var protocol = require('pomelo-protocol');
var protobuf = require('pomelo-protobuf');
var Package = protocol.Package, Message = protocol.Message;

var input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
var route = input.protoRoute;
var protos = protobuf.parse(input.protoSchemas);
protobuf.init({encoderProtos: protos, decoderProtos: protos});

function measure(fn) {
  var sink = 0;
  for (var i = 0; i < 2000; i++) sink += fn() ? 1 : 0;  // warm the JIT
  var runs = 0, start = process.hrtime.bigint(), elapsed = 0n;
  do {
    for (var j = 0; j < 1000; j++) sink += fn() ? 1 : 0;
    runs += 1000;
    elapsed = process.hrtime.bigint() - start;
  } while (elapsed < 300000000n);
  if (sink < 0) console.log(sink);
  return Number(elapsed) / runs;
}

var jsonText = JSON.stringify(input.jsonPush);
var jsonBody = Buffer.from(jsonText);
var jsonPackage = Package.encode(Package.TYPE_DATA, Message.encode(0, Message.TYPE_PUSH, 1, input.jsonRouteCode, jsonBody));
var protoBody = protobuf.encode(route, input.protoPush);
var protoPackage = Package.encode(Package.TYPE_DATA, Message.encode(0, Message.TYPE_PUSH, 1, input.protoRouteCode, protoBody));

var results = {
  jsonPushBytes: jsonPackage.length,
  protoPushBytes: protoPackage.length,
  framingEncode: measure(function() {
    return Package.encode(Package.TYPE_DATA, Message.encode(0, Message.TYPE_PUSH, 1, input.jsonRouteCode, jsonBody));
  }),
  framingDecode: measure(function() { return Message.decode(Package.decode(jsonPackage).body); }),
  jsonParse: measure(function() { return JSON.parse(jsonBody.toString('utf8')); }),
  jsonPushEncode: measure(function() {
    return Package.encode(Package.TYPE_DATA,
        Message.encode(0, Message.TYPE_PUSH, 1, input.jsonRouteCode, Buffer.from(JSON.stringify(input.jsonPush))));
  }),
  jsonPushDecode: measure(function() {
    return JSON.parse(Message.decode(Package.decode(jsonPackage).body).body.toString('utf8'));
  }),
  protoEncode: measure(function() { return protobuf.encode(route, input.protoPush); }),
  protoDecode: measure(function() { return protobuf.decode(route, protoBody); }),
  protoPushDecode: measure(function() {
    return protobuf.decode(route, Message.decode(Package.decode(protoPackage).body).body);
  })
};
process.stdout.write(JSON.stringify(results) + '\n');
