/*
 * Checks how the client reads its command line, splits a gateway address and judges the files its
 * options name. Most tests are tables: each row holds an input and a part of the message expected
 * for it, so the wording around that part may change freely. An empty error or fault means the
 * input was accepted. The limits are tested from both sides, with the last accepted value in one
 * test and the first refused one in another. The file checks build their own temporary folder, and
 * nothing here starts the client itself.
 */
#include "apps/client/ClientOptions.h"

#include "../../platform/io/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

using zarn::client::ParseClientOptions;
using zarn::engine::LogLevel;

namespace {

// Puts a program name in front, as in a real argv, so the tests list only the options. The vector
// is a copy, so a table row passed in keeps its arguments unchanged and can be parsed again.
zarn::client::ParsedOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zarn_client");
  return ParseClientOptions(static_cast<int>(args.size()), args.data());
}

}  // namespace

// All options stand in one command line, so this also shows that they do not disturb each other.
// The error is asserted first because the options mean little after a refusal. 0.5 and 3 have
// exact binary forms, so the doubles can be compared for equality.
TEST(ClientOptions, ReadsEveryOption) {
  const auto p = Parse({"--content", "c", "--persistent", "p", "--scene", "S", "--dt", "0.5", "--realtime",
                        "--frames", "12", "--seconds", "3", "--until-scene", "LoginScene", "--gateway-settings", "g.json",
                        "--dump-ui", "--play-through"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.contentFolder, "c");
  EXPECT_EQ(p.options.persistentFolder, "p");
  EXPECT_EQ(p.options.firstScene, "S");
  EXPECT_EQ(p.options.dt, 0.5);
  EXPECT_TRUE(p.options.realtime);
  EXPECT_EQ(p.options.maxFrames, 12);
  EXPECT_EQ(p.options.maxSeconds, 3.0);
  EXPECT_EQ(p.options.untilScene, "LoginScene");
  EXPECT_EQ(p.options.gatewaySettings, "g.json");
  EXPECT_TRUE(p.options.dumpUi);
  // An empty command line shows that the switch is off by default, so the true above comes from
  // the option.
  EXPECT_FALSE(Parse({}).options.dumpUi);
  EXPECT_TRUE(p.options.playThrough);
  EXPECT_FALSE(Parse({}).options.playThrough);
}

// These values lie on the accepted side of the limits: 0 frames is allowed, dt may be exactly 1,
// and 2147483647 is the largest frame count. The refusal table has their neighbours 1.01 and
// 2147483648.
TEST(ClientOptions, ReadsTheRunLimitsAtTheirEdges) {
  const auto p = Parse({"--frames", "0", "--dt", "1", "--seconds", "1e7", "--timeout", "0.5", "--log-level", "debug"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.maxFrames, 0);
  EXPECT_EQ(p.options.dt, 1.0);
  EXPECT_EQ(p.options.maxSeconds, 1e7);
  EXPECT_EQ(p.options.timeoutSeconds, 0.5);
  EXPECT_EQ(p.options.logLevel, LogLevel::Debug);
  // Without the option the level is Warning, so the Debug above was really read.
  EXPECT_EQ(Parse({}).options.logLevel, LogLevel::Warning);
  EXPECT_EQ(Parse({"--frames", "2147483647"}).options.maxFrames, 2147483647);
}

// Each refusal names the option and what is wrong with the value.
TEST(ClientOptions, RejectsBadCommandLines) {
  // The rows go from single values to combinations. Infinity and NaN must be reported as not
  // finite and not as out of range, and 2.5 frames as not whole. The later rows hold options that
  // parse on their own but are refused for what they contain or stand beside, such as an identity
  // service without a gateway.
  struct Case {
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "inf"}, "not a finite number"},
      {{"--frames", "nan"}, "not a finite number"},
      {{"--frames", "1e30"}, "out of range (0 to 2147483647)"},
      {{"--frames", "2147483648"}, "out of range"},
      {{"--frames", "-1"}, "out of range"},
      {{"--frames", "2.5"}, "not a whole number"},
      {{"--seconds", "inf"}, "not a finite number"},
      {{"--seconds", "-1"}, "out of range"},
      {{"--seconds", "0"}, "out of range (above 0"},
      {{"--seconds", "1e8"}, "out of range"},
      {{"--dt", "0"}, "out of range"},
      {{"--dt", "x"}, "not a finite number"},
      {{"--dt", "infinity"}, "not a finite number"},
      {{"--dt", "1.01"}, "out of range (above 0 to 1)"},
      {{"--timeout", "0"}, "out of range"},
      {{"--timeout", "nan"}, "not a finite number"},
      {{"--log-level", "verbose"}, "is not debug, info, warning or error"},
      {{"--what"}, "unknown option --what"},
      {{"--gateway-settings"}, "needs a value"},
      {{"--gateway-key", "k"}, "the key is a secret"},
      {{"--gateway", "ftp://h"}, "the scheme \"ftp\" is not https or http"},
      {{"--gateway", "https://h:1/api/x"}, "has a path (\"/api/x\")"},
      {{"--identity", "https://127.0.0.1:1"}, "--identity needs --gateway"},
      {{"--gateway", "h", "--identity", "http://127.0.0.1:1"}, "is not HTTPS"},
      {{"--gateway", "h", "--identity", "https://127.0.0.1:1/v1"}, "--identity: \"https://127.0.0.1:1/v1\" has a path"},
      {{"--gateway", "h", "--developer-user", "7", "--identity", "https://h"}, "two ways to sign in"},
  };
  for (const auto& c : cases) {
    const auto error = Parse(c.args).error;
    // A command line accepted by mistake fails here too, since its empty error contains none of
    // the expected parts. The first argument is printed to tell the rows apart.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.args.front() << ": " << error;
  }
  EXPECT_TRUE(Parse({"--help"}).options.help);
}

// The accepted counterpart of the identity rows in the refusal table: with a gateway beside it and
// no path, the address passes. It is kept as the text given, scheme and port included.
TEST(ClientOptions, TakesAnHttpsIdentityServiceBesideTheGateway) {
  const auto p = Parse({"--gateway", "https://127.0.0.1:3001", "--identity", "https://127.0.0.1:4443"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.identity, "https://127.0.0.1:4443");
}

// The default folder is computed at run time, so the test does not depend on the machine. The text
// searched for includes the line break and the indent before the folder, so a change to the layout
// of the usage text has to be made here as well.
TEST(ClientOptions, UsageListsTheExitCodesAndSaysLimitsCountGameTime) {
  const auto usage = zarn::client::ClientUsage();
  for (const char* part : {"--timeout", "--log-level", "count game time", "Exit codes", "130", "143", "--version"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // The persistent folder the client would take, as it is on this machine.
  EXPECT_NE(usage.find("(default\n                       " + zarn::client::DefaultPersistentFolder() + ","), std::string::npos)
      << usage;
}

// "--name=value" is the same option as "--name value"; a switch takes no value.
TEST(ClientOptions, AValueMayFollowTheNameAfterAnEqualsSign) {
  // Both forms are mixed in one command line. Only the first equals sign separates name from
  // value, so "--persistent=p=q" gives "p=q".
  const auto p = Parse({"--frames=12", "--persistent=p=q", "--log-level=error", "--until-scene", "MainScene", "--version"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.maxFrames, 12);
  EXPECT_EQ(p.options.persistentFolder, "p=q");
  EXPECT_EQ(p.options.logLevel, LogLevel::Error);
  EXPECT_EQ(p.options.untilScene, "MainScene");
  EXPECT_TRUE(p.options.version);
  // An equals sign with nothing after it still counts as a value, so "--frames=" is refused as a
  // bad number and not as a missing value. An unknown option is reported without its value.
  struct Case {
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {{"--realtime=1"}, "option --realtime takes no value"},
      {{"--play-through=yes"}, "option --play-through takes no value"},
      {{"--frames="}, "--frames: \"\" is not a finite number"},
      {{"--what=1"}, "unknown option --what"},
  };
  // The second Parse runs only when the check fails, to print the whole error.
  for (const auto& c : cases) EXPECT_NE(Parse(c.args).error.find(c.says), std::string::npos) << Parse(c.args).error;
}

// Without a scheme the address gets https, and without a port it gets 0. A written port 0 is
// refused, so 0 in the result can only mean that none was given. A single trailing slash is
// accepted, while a longer path or a query is not. The scheme must be in lower case, and 65536 is
// one above the highest port.
TEST(GatewayAddress, TakesAHostOrAnAddressWithSchemeAndPort) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* error;  // part of the refusal, or nullptr
  } cases[] = {
      {"example.org", "https", "example.org", 0, nullptr},
      {"https://127.0.0.1:3001/", "https", "127.0.0.1", 3001, nullptr},
      {"http://h:80", "http", "h", 80, nullptr},
      {"ftp://h", "", "", 0, "the scheme \"ftp\""},
      {"HTTPS://h", "", "", 0, "the scheme \"HTTPS\""},
      {"https://h/api", "", "", 0, "has a path (\"/api\")"},
      {"https://h:1?x=1", "", "", 0, "has a path (\"?x=1\")"},
      {"https://h:0", "", "", 0, "no usable port"},
      {"h:65536", "", "", 0, "no usable port"},
      {"h:", "", "", 0, "no usable port"},
      {"https://", "", "", 0, "is not a host"},
      {"user@h", "", "", 0, "is not a host"},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so no row sees the result of the one before.
    zarn::client::GatewayAddress address;
    std::string error;
    const bool ok = zarn::client::ParseGatewayAddress(c.text, address, error);
    if (!c.error) {
      // An assertion, because the address fields are not worth comparing after a refusal; it ends
      // the test at that row.
      ASSERT_TRUE(ok) << c.text << ": " << error;
      EXPECT_EQ(address.scheme, c.scheme) << c.text;
      EXPECT_EQ(address.host, c.host) << c.text;
      EXPECT_EQ(address.port, c.port) << c.text;
    } else {
      // For refused rows the scheme, host and port columns are only fillers and are not compared.
      EXPECT_FALSE(ok) << c.text;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

TEST(NamedFiles, EachFaultNamesTheFileAndWhatIsWrong) {
  zarn::io::testing::TempFolder folder;
  zarn::io::testing::WriteText(folder / "file", "text");
  // Has the PEM marker lines but no certificate between them, so finding the markers must not be
  // enough to pass.
  zarn::io::testing::WriteText(folder / "no-cert.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  // One byte over the limit: 1048576 + 1.
  zarn::io::testing::WriteText(folder / "large.pem", std::string((1 << 20) + 1, 'x'));
  // Asserted because the FIFO row below depends on it. Opening a FIFO for reading normally waits
  // for a writer, so a check that opened this one first could hang.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(folder / "content");
  const auto content = (folder / "content").string();
  struct Case {
    zarn::client::ClientOptions options;
    std::string says;
  };
  // Starts from options with an existing content folder and changes one thing, so the fault found
  // in a row can only come from that change.
  auto with = [&](auto change) {
    zarn::client::ClientOptions o;
    o.contentFolder = content;
    change(o);
    return o;
  };
  const Case cases[] = {
      {with([](auto&) {}), ""},
      {with([&](auto& o) { o.contentFolder = (folder / "none").string(); }), "none\" does not exist"},
      {with([&](auto& o) { o.contentFolder = (folder / "file").string(); }), "file\" is a file, not a folder"},
      {with([&](auto& o) { o.gatewaySettings = (folder / "none.json").string(); }), "none.json\" does not exist"},
      {with([&](auto& o) { o.caFile = (folder / "none.pem").string(); }), "--ca-file: cannot open"},
      {with([&](auto& o) { o.caFile = (folder / "file").string(); }), "file\" holds no PEM certificate"},
      {with([&](auto& o) { o.caFile = (folder / "no-cert.pem").string(); }), "holds no PEM certificate"},
      {with([&](auto& o) { o.caFile = content; }), "--ca-file: cannot read"},
      // Refused by kind or size before it is read, so neither waits nor runs out of memory.
      {with([&](auto& o) { o.caFile = "/dev/zero"; }), "\"/dev/zero\": it is a character device, not a regular file"},
      {with([&](auto& o) { o.caFile = (folder / "fifo").string(); }), "fifo\": it is a FIFO"},
      {with([&](auto& o) { o.caFile = (folder / "large.pem").string(); }), "more than the 1048576 bytes allowed"},
  };
  for (const auto& c : cases) {
    const auto fault = zarn::client::CheckNamedFiles(c.options);
    // The row without a fault needs an exact comparison: a search for an empty text succeeds in
    // every string, so it would pass whatever fault came back.
    if (c.says.empty()) EXPECT_EQ(fault, "");
    else EXPECT_NE(fault.find(c.says), std::string::npos) << fault;
  }
}
