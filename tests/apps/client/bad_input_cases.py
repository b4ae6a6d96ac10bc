#!/usr/bin/env python3
"""The client program against bad input, one group of cases a run.

    bad_input_cases.py GROUP --client PATH --content DIR --work DIR [--bbbtool PATH]
                       [--tables DIR] [--peers DIR] [--boot PATH] [--peer-modules DIR]

Every case runs the real program and holds it to the same rules: it ends
(within a generous guard, so that a hang fails the case instead of the whole
test run), its exit code is the expected one and never that of a crash or an
abort, its last line matches the case's pattern (the name of what is wrong),
and the shared content folder is unchanged afterwards. Cases may check more
after the run (a file that must be gone, one that must not have appeared).

Groups: reads, replies, damage, tables, lastlines. A case that needs the
local test peers is skipped (and says so) when --boot is not given.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zipfile

HANG_GUARD = 120  # seconds; the cases' own bounds are far smaller


class Failure(Exception):
    pass


class Run:
    def __init__(self, code, lines):
        self.code = code
        self.lines = lines
        self.text = "\n".join(lines)

    @property
    def last(self):
        return self.lines[-1] if self.lines else ""


class Context:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)

    def folder(self, name):
        path = os.path.join(self.work, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def client(self, *options, persistent, content=None, prefix=()):
        return list(prefix) + [self.args.client, "--content", content or self.args.content, "--persistent", persistent] + list(options)

    def run(self, command, env=None):
        try:
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=HANG_GUARD,
                                  env=env, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired as e:
            raise Failure("did not end within %d s; its output:\n%s" % (HANG_GUARD, (e.output or b"").decode("utf-8", "replace")))
        lines = [line for line in done.stdout.decode("utf-8", "replace").splitlines() if line.strip()]
        return Run(done.returncode, lines)

    # ---- content copies -------------------------------------------------

    def content_copy(self, name):
        path = os.path.join(self.folder(name), "content")
        shutil.copytree(self.args.content, path, symlinks=True)
        return path

    def replace_tables(self, content, change):
        """Rebuilds Configs/StaticConfigs.zip of a content copy after change(folder)
        has changed its unpacked table files."""
        unpacked = os.path.join(os.path.dirname(content), "tables")
        os.makedirs(unpacked)
        archive = os.path.join(content, "Configs", "StaticConfigs.zip")
        with zipfile.ZipFile(archive) as z:
            z.extractall(unpacked)
        change(unpacked)
        os.remove(archive)
        with zipfile.ZipFile(archive, "w") as z:
            for name in sorted(os.listdir(unpacked)):
                z.write(os.path.join(unpacked, name), name)

    def build_table(self, source_name, edit, folder):
        """The sample table source source_name (content/tables/<name>.json),
        changed by edit(description), built over folder/<name>.bbb."""
        with open(os.path.join(self.args.tables, source_name + ".json"), encoding="utf-8") as f:
            description = json.load(f)
        edit(description)
        source = os.path.join(folder, source_name + ".json")
        with open(source, "w", encoding="utf-8") as f:
            json.dump(description, f)
        done = subprocess.run([self.args.bbbtool, "build", source, os.path.join(folder, source_name + ".bbb")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        os.remove(source)
        if done.returncode != 0:
            raise Failure("bbbtool: " + done.stdout.decode("utf-8", "replace"))


def tree(folder):
    """Every file under folder with its size and modification time."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            out[os.path.relpath(path, folder)] = (info.st_size, info.st_mtime_ns)
    return out


def expect(run, code, last):
    if run.code < 0 or run.code in (134, 139):
        raise Failure("ended by signal or abort (%d)" % run.code)
    if run.code != code:
        raise Failure("exit code %d, expected %d" % (run.code, code))
    if not re.search(last, run.last):
        raise Failure("the last line does not match %r:\n  %s" % (last, run.last))


def expect_quiet(run, what):
    """A clean run: exit 0, and no warning, error or seam table at the default log level."""
    expect(run, 0, r"^zarn_client: stopped after")
    if re.search(r"\[(warning|error)\]|^seam ", run.text, re.M):
        raise Failure("%s printed a warning, an error or the seam table:\n%s" % (what, run.text))


# ---- the groups ----------------------------------------------------------
# A case is (name, function(ctx) -> None); each function runs the client,
# checks it with expect() and whatever else the rule asks.

def reads_cases():
    def named_file(option, target_of, says):
        def case(ctx):
            folder = ctx.folder("reads-" + option.strip("-"))
            run = ctx.run(ctx.client(option, target_of(folder), "--frames", "5", "--timeout", "20",
                                     persistent=os.path.join(folder, "p")))
            expect(run, 1, r"^zarn_client: %s: .*%s" % (re.escape(option) if option == "--ca-file" else "settings file", says))
        return case

    def fifo(folder):
        path = os.path.join(folder, "fifo")
        os.mkfifo(path)
        return path

    def big(folder):
        path = os.path.join(folder, "big.json")
        with open(path, "w") as f:
            f.write('{"appId": "z", "pad": "' + "x" * (1 << 20) + '"}')
        return path

    def loop(folder):
        # A link back to the config.local.json that links here.
        path = os.path.join(folder, "loop")
        os.symlink(os.path.join(folder, "p", "config.local.json"), path)
        return path

    def local_settings(make, says=r"(character device|FIFO)"):
        """config.local.json of the persistent folder replaced by what make gives."""
        def case(ctx):
            folder = ctx.folder("reads-local")
            persistent = os.path.join(folder, "p")
            os.makedirs(persistent)
            target = make(folder)
            os.symlink(target, os.path.join(persistent, "config.local.json"))
            run = ctx.run(ctx.client("--frames", "5", "--timeout", "20", persistent=persistent))
            expect(run, 1, r"^zarn_client: settings file: cannot read .*config\.local\.json.*" + says)
        return case

    def store_fifo(ctx):
        # The settings store itself a FIFO: read without blocking, refused by
        # name, and the run says so on its last line instead of waiting.
        folder = ctx.folder("reads-store")
        persistent = os.path.join(folder, "p")
        os.makedirs(os.path.join(persistent, "TemporaryData"))
        os.mkfifo(os.path.join(persistent, "TemporaryData", "TemporaryData.json"))
        run = ctx.run(ctx.client("--frames", "200", "--timeout", "20", persistent=persistent))
        expect(run, 1, r"the first: cannot read .*TemporaryData\.json\": it is a FIFO")

    def shipped_tables_fifo(ctx):
        content = ctx.content_copy("reads-zip")
        archive = os.path.join(content, "Configs", "StaticConfigs.zip")
        os.remove(archive)
        os.mkfifo(archive)
        run = ctx.run(ctx.client("--frames", "300", "--timeout", "20", content=content,
                                 persistent=os.path.join(os.path.dirname(content), "p")))
        expect(run, 1, r"the shipped tables could not be extracted.*StaticConfigs\.zip\" is not a regular file")

    def timeout_in_fifo_free_start(ctx):
        # The time-out counts from the start, not from the first frame.
        folder = ctx.folder("reads-timeout")
        run = ctx.run(ctx.client("--realtime", "--timeout", "0.3", persistent=os.path.join(folder, "p")))
        expect(run, 3, r"^zarn_client: --timeout of 0\.3 s ran out")

    return [
        ("gateway settings /dev/zero", named_file("--gateway-settings", lambda f: "/dev/zero",
                                                  r'"/dev/zero": it is a character device, not a regular file')),
        ("gateway settings /dev/urandom", named_file("--gateway-settings", lambda f: "/dev/urandom",
                                                     r'"/dev/urandom": it is a character device')),
        ("gateway settings FIFO without a writer", named_file("--gateway-settings", fifo, r'fifo": it is a FIFO')),
        ("gateway settings over 1 MiB", named_file("--gateway-settings", big,
                                                   r'big\.json": it holds more than the 1048576 bytes allowed')),
        ("certificate file /dev/zero", named_file("--ca-file", lambda f: "/dev/zero", r'"/dev/zero": it is a character device')),
        ("certificate file FIFO without a writer", named_file("--ca-file", fifo, r'fifo": it is a FIFO')),
        ("config.local.json is /dev/urandom", local_settings(lambda f: "/dev/urandom")),
        ("config.local.json is a FIFO", local_settings(fifo)),
        ("config.local.json is a loop of links", local_settings(loop, r"Too many levels of symbolic links")),
        ("TemporaryData.json is a FIFO", store_fifo),
        ("the shipped tables are a FIFO", shipped_tables_fifo),
        ("--timeout bounds the whole run", timeout_in_fifo_free_start),
    ]


class GatewayPeer:
    """The gateway peer alone, over plain HTTP, in one mode for every request."""

    def __init__(self, ctx, mode, folder):
        key = os.path.join(folder, "gateway.key")
        with open(key, "w") as f:
            f.write("0123456789abcdef")
        self.settings = os.path.join(folder, "gateway-settings.json")
        with open(self.settings, "w") as f:
            json.dump({"gatewayKey": "0123456789abcdef", "developerToken": "0" * 32, "appId": "z"}, f)
        self.process = subprocess.Popen([sys.executable, os.path.join(ctx.args.peers, "gateway_peer.py"),
                                         "--gateway-key-file", key, "--mode", mode],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.process.stdout.readline().decode()
        if not line.startswith("PORT "):
            self.stop()
            raise Failure("the gateway peer did not start")
        self.port = int(line.split()[1])

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def replies_cases():
    def endless(mode, frames):
        # frames: game time enough for the bound to be reached on a busy machine.
        def case(ctx):
            folder = ctx.folder("replies-" + mode)
            peer = GatewayPeer(ctx, mode, folder)
            try:
                run = ctx.run(ctx.client("--gateway", "http://127.0.0.1:%d" % peer.port, "--gateway-settings", peer.settings,
                                         "--until-scene", "MainScene", "--frames", str(frames), "--realtime", "--timeout", "90",
                                         persistent=os.path.join(folder, "p")))
            finally:
                peer.stop()
            # The request ends with an error the connection handles: its retry dialog.
            expect(run, 1, r"waiting for a button of the open dialog \"ui_reconnect_network\".*"
                           r"the reply body is larger than the 67108864 bytes allowed")
        return case

    return [("a gateway body without end", endless("endless", 2400)),
            ("a gateway body that declares 10^12 bytes", endless("huge-length", 300))]


def damage_cases():
    def under_file_limit(blocks, says, also=None):
        # A file-size limit stands for a full disk: writes beyond it fail.
        def case(ctx):
            folder = ctx.folder("damage-limit-%d" % blocks)
            persistent = os.path.join(folder, "p")
            command = ctx.client("--until-scene", "MainScene", "--frames", "600", "--timeout", "30", persistent=persistent,
                                 prefix=["sh", "-c", 'ulimit -f %d && exec "$@"' % blocks, "sh"])
            run = ctx.run(command)
            expect(run, 1, says)
            mapper = os.path.join(persistent, "AssetBundles", "Android", "main_map")
            if os.path.exists(mapper) and os.path.getsize(mapper) == 0:
                raise Failure("a failed write left an empty main_map")
            if also:
                also(ctx, persistent)
            # Without the limit the same folder boots cleanly: nothing was damaged.
            again = ctx.run(ctx.client("--until-scene", "MainScene", "--frames", "600", persistent=persistent))
            expect(again, 0, r"^zarn_client: stopped after")
            if re.search(r"\[(warning|error)\]", again.text):
                raise Failure("the run after the full disk warned:\n" + again.text)
        return case

    def leftovers(ctx):
        folder = ctx.folder("damage-leftovers")
        persistent = os.path.join(folder, "p")
        stale = [os.path.join(persistent, "TemporaryData", ".TemporaryData.json.999999999-0.tmp"),
                 os.path.join(persistent, "AssetBundles", "Android", ".main_map.1-12.tmp")]
        kept = [os.path.join(persistent, "TemporaryData", "notes.tmp"),
                os.path.join(persistent, "TempImage", "picture.png.part")]
        for path in stale + kept:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("half")
        run = ctx.run(ctx.client("--frames", "5", "--log-level", "info", persistent=persistent))
        expect(run, 0, r"^zarn_client: stopped after")
        if not re.search(r"removed 2 temporary files that an earlier run left", run.text):
            raise Failure("the clean-up was not reported:\n" + run.text)
        for path in stale:
            if os.path.exists(path):
                raise Failure(path + " was left")
        for path in kept:
            if not os.path.exists(path):
                raise Failure(path + " was removed")

    def truncated_table(ctx):
        content = ctx.content_copy("damage-truncated")

        def cut(folder):
            path = os.path.join(folder, "client_battle.bbb")
            with open(path, "r+b") as f:
                f.truncate(os.path.getsize(path) // 3)
        ctx.replace_tables(content, cut)
        run = ctx.run(ctx.client("--frames", "600", content=content, persistent=os.path.join(os.path.dirname(content), "p")))
        expect(run, 1, r"the tables did not load; (?:the error|the first of \d+ errors): .*client_battle\.bbb")
        if "signed in" in run.text:
            raise Failure("the sign-in went on without tables")

    def two_clients(ctx):
        folder = ctx.folder("damage-two")
        persistent = os.path.join(folder, "p")
        first = subprocess.Popen(ctx.client("--realtime", "--frames", "100000", "--timeout", "60", persistent=persistent),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            seen = []
            for raw in first.stdout:
                seen.append(raw.decode("utf-8", "replace"))
                if 'scene "LoginScene" loaded' in seen[-1]:
                    break
            else:
                raise Failure("the first client did not reach the login scene:\n" + "".join(seen))
            run = ctx.run(ctx.client("--frames", "5", persistent=persistent))
            expect(run, 1, r"^zarn_client: the persistent folder cannot be used: .* is in use by process %d" % first.pid)
        finally:
            first.send_signal(signal.SIGTERM)
            rest = first.communicate(timeout=HANG_GUARD)[0].decode("utf-8", "replace")
        if first.returncode != 143:
            raise Failure("the first client ended with %d:\n%s" % (first.returncode, rest))
        # Once the first has gone, the folder is free again.
        expect(ctx.run(ctx.client("--frames", "5", persistent=persistent)), 0, r"^zarn_client: stopped after")

    def output_on_full_disk(ctx):
        # The trace goes to a full disk: the run did not do what it was asked.
        folder = ctx.folder("damage-output")
        run = ctx.run(ctx.client("--frames", "30", persistent=os.path.join(folder, "p"),
                                 prefix=["sh", "-c", 'exec "$@" >/dev/full', "sh"]))
        expect(run, 1, r"^zarn_client: stopped after 30 frames .*, but the standard output could not be written whole$")

    def no_mapper_left(ctx, persistent):
        mapper = os.path.join(persistent, "AssetBundles", "Android", "main_map")
        if os.path.exists(mapper):
            raise Failure("the failed copy left " + mapper)

    return [
        ("a full disk at the asset mapper", under_file_limit(
            8, r"the shipped asset mapper could not be copied; .*cannot write \".*main_map\": File too large", no_mapper_left)),
        ("a full disk at the tables", under_file_limit(
            64, r"the shipped tables could not be extracted; .*\.bbb.*File too large")),
        ("temporary files of a killed run", leftovers),
        ("a truncated client_battle.bbb", truncated_table),
        ("two clients on one persistent folder", two_clients),
        ("the standard output on a full disk", output_on_full_disk),
    ]


def tables_cases():
    nan_bits, inf_bits = 0x7FC00000, 0x7F800000

    def row_value(table, column, value, row=0, source="heroes"):
        def edit(description):
            for t in description["tables"]:
                if t["name"] == table:
                    t["rows"][row][column] = value
        return source, edit

    def text_in(table, column, source="heroes"):
        def edit(description):
            for t in description["tables"]:
                if t["name"] == table:
                    t["columns"] = [{"name": column, "kind": "String"} if c == column else c for c in t["columns"]]
                    for row in t["rows"]:
                        row[column] = "a text"
        return source, edit

    def case(change, says):
        def run_case(ctx):
            source, edit = change
            content = ctx.content_copy("tables")
            ctx.replace_tables(content, lambda folder: ctx.build_table(source, edit, folder))
            run = ctx.run(ctx.client("--frames", "600", content=content, persistent=os.path.join(os.path.dirname(content), "p")))
            expect(run, 1, r"the tables did not load; (?:the error|the first of \d+ errors): .*" + says)
        return run_case

    hp = r'table \"hero_base\", row 0 \(id 100\), column \"hp\": '
    return [
        ("NaN in a hero's hp", case(row_value("hero_base", "hp", {"tag": 2, "value": nan_bits}), hp + "nan is not")),
        ("infinity in a hero's hp", case(row_value("hero_base", "hp", {"tag": 2, "value": inf_bits}), hp + "inf is not")),
        ("3e38 in a hero's hp", case(row_value("hero_base", "hp", 3e38), hp + "3e\\+38 is not")),
        ("a text where a hero's hp belongs", case(text_in("hero_base", "hp"),
                                                 r'table \"hero_base\", column \"hp\": its cells are 8 bytes, not 6-byte numbers')),
        ("-infinity in a skill's attack range", case(
            row_value("skill_base", "attackRange", {"tag": 2, "value": -0x800000}, source="client_battle"),
            r'table \"skill_base\", row 0 \(id 1001\), column \"attackRange\": -inf is not')),
        ("1e39 in a skill's hit points", case(row_value("skill_base", "hitPoints", [1e39], source="client_battle"),
                                              r'entry \d+ of the \"float\" pool holds inf')),
    ]


def lastlines_cases():
    def damaged_bundle(ctx):
        content = ctx.content_copy("lastlines-bundle")
        bundle = os.path.join(content, "AssetBundles", "Android", "AssetBundles", "scenes", "mainscene")
        with open(bundle, "r+b") as f:
            f.truncate(40)
        run = ctx.run(ctx.client("--until-scene", "MainScene", "--frames", "2000", content=content,
                                 persistent=os.path.join(os.path.dirname(content), "p")))
        expect(run, 1, r"the scene \"MainScene\" could not be loaded; .*scenes/mainscene")
        if run.text.count("scene change failed") != 1:
            raise Failure("the scene change was tried again:\n" + run.text)
        if "loginscene" in run.text:
            raise Failure("the login scene's bundle was blamed:\n" + run.text)

    def bundle_not_there(damage, says):
        # The main scene's bundle gone or no file: the change is refused
        # with the bundle's path on the last line.
        def case(ctx):
            content = ctx.content_copy("lastlines-nobundle")
            bundle = os.path.join(content, "AssetBundles", "Android", "AssetBundles", "scenes", "mainscene")
            damage(bundle)
            run = ctx.run(ctx.client("--until-scene", "MainScene", "--frames", "600", content=content,
                                     persistent=os.path.join(os.path.dirname(content), "p")))
            expect(run, 1, r"no scene change to \"MainScene\": the bundle of \"MainScene\"" + says)
        return case

    def entrance_script(damage, says):
        # The scripts' entrance missing or damaged: its error, whole on one
        # line, ends the run's last line.
        def case(ctx):
            content = ctx.content_copy("lastlines-script")
            damage(os.path.join(content, "Lua", "LuaEntrance.lua"))
            run = ctx.run(ctx.client("--until-scene", "MainScene", "--frames", "600", content=content,
                                     persistent=os.path.join(os.path.dirname(content), "p")))
            expect(run, 1, r"the first: script error: " + says)
        return case

    def garbage(path):
        with open(path, "wb") as f:
            f.write(bytes(range(1, 60)))

    def fifo_for(path):
        os.remove(path)
        os.mkfifo(path)

    def login_scene_cut(ctx):
        content = ctx.content_copy("lastlines-scene")
        scene = os.path.join(content, "scenes", "LoginScene.json")
        with open(scene, "r+b") as f:
            f.truncate(os.path.getsize(scene) // 2)
        run = ctx.run(ctx.client("--frames", "300", content=content, persistent=os.path.join(os.path.dirname(content), "p")))
        expect(run, 1, r"the first: scene 'LoginScene' cannot be loaded from \".*/scenes/LoginScene\.json\": not valid JSON")

    def login_scene_fifo(ctx):
        # Read without blocking: the scene file is named, and the run ends.
        content = ctx.content_copy("lastlines-scene")
        fifo_for(os.path.join(content, "scenes", "LoginScene.json"))
        run = ctx.run(ctx.client("--frames", "300", "--timeout", "20", content=content,
                                 persistent=os.path.join(os.path.dirname(content), "p")))
        expect(run, 1, r"the first: cannot read '.*/scenes/LoginScene\.json': it is not a regular file")

    def folder_where_store_belongs(ctx):
        folder = ctx.folder("lastlines-store")
        persistent = os.path.join(folder, "p")
        os.makedirs(os.path.join(persistent, "TemporaryData", "TemporaryData.json"))
        run = ctx.run(ctx.client("--frames", "300", persistent=persistent))
        expect(run, 1, r"the first: cannot read \".*TemporaryData/TemporaryData\.json\": Is a directory")

    def file_where_persistent_belongs(ctx):
        folder = ctx.folder("lastlines-persistent")
        persistent = os.path.join(folder, "p")
        with open(persistent, "w") as f:
            f.write("not a folder")
        run = ctx.run(ctx.client("--frames", "5", persistent=persistent))
        expect(run, 1, r"^zarn_client: cannot create the persistent folder \".*/p\"")

    def help_names_the_default(ctx):
        env = dict(os.environ, XDG_DATA_HOME="/somewhere/data")
        run = ctx.run([ctx.args.client, "--help"], env=env)
        if run.code != 0 or "/somewhere/data/zarn-client" not in run.text:
            raise Failure("--help does not name the default persistent folder:\n" + run.text)

    def refused_option(option, says):
        # A command line refused: exit 2, and the one last line names the option.
        def case(ctx):
            folder = ctx.folder("lastlines-options")
            run = ctx.run(ctx.client(option, persistent=os.path.join(folder, "p")))
            expect(run, 2, r"^zarn_client: " + says + r".* \(see --help\)$")
        return case

    def version(ctx):
        run = ctx.run([ctx.args.client, "--version"])
        expect(run, 0, r"^zarn_client \d+\.\d+\.\d+ \(build \S+, resource version \d+\)$")

    def equals_form(ctx):
        folder = ctx.folder("lastlines-equals")
        run = ctx.run([ctx.args.client, "--content=" + ctx.args.content, "--persistent=" + os.path.join(folder, "p"),
                       "--frames=3"])
        expect(run, 0, r"^zarn_client: stopped after 3 frames")

    def clean_offline_boot(ctx):
        folder = ctx.folder("lastlines-clean")
        run = ctx.run(ctx.client("--until-scene", "MainScene", "--frames", "600", persistent=os.path.join(folder, "p")))
        expect_quiet(run, "a clean boot")

    return [
        ("a damaged main-scene bundle", damaged_bundle),
        ("no main-scene bundle", bundle_not_there(os.remove, r' is missing \(".*/scenes/mainscene"\)$')),
        ("the main-scene bundle is a FIFO", bundle_not_there(fifo_for, r', ".*/scenes/mainscene", is not a regular file$')),
        ("no entrance script", entrance_script(
            os.remove, r"the entrance script \"LuaEntrance\" is not found: no file '.*/Lua/LuaEntrance\.lua'; no file")),
        ("a damaged entrance script", entrance_script(garbage, r"cannot load .*/Lua/LuaEntrance\.lua: .*LuaEntrance\.lua:\d+: ")),
        ("the entrance script is a FIFO", entrance_script(
            fifo_for, r"the entrance script \"LuaEntrance\" is not found: '.*/Lua/LuaEntrance\.lua' is not a regular file")),
        ("the login scene is a FIFO", login_scene_fifo),
        ("the login scene cut short", login_scene_cut),
        ("a folder where TemporaryData.json belongs", folder_where_store_belongs),
        ("a file where the persistent folder belongs", file_where_persistent_belongs),
        ("--help names the persistent folder's default", help_names_the_default),
        ("--frames= without a value", refused_option("--frames=", r'option --frames: "" is not a finite number')),
        ("--frames at the end without a value", refused_option("--frames", r"option --frames needs a value")),
        ("--frames beyond an int", refused_option("--frames=99999999999", r"option --frames: 99999999999 is out of range")),
        ("a negative --timeout", refused_option("--timeout=-5", r"option --timeout: -5 is out of range")),
        ("an unknown --log-level", refused_option("--log-level=loud", r'option --log-level: "loud" is not debug')),
        ("an unknown option", refused_option("--bogus", r"unknown option --bogus")),
        ("--version", version),
        ("--option=value", equals_form),
        ("a clean offline boot is quiet", clean_offline_boot),
    ]


def network_cases():
    """Cases that need the TLS gateway and the Pomelo game server."""

    def boot(ctx, content, persistent, *options):
        return ctx.run([ctx.args.boot, ctx.args.client, content, persistent, ctx.args.peer_modules] + list(options))

    def no_hero_table(ctx):
        content = ctx.content_copy("network-heroes")
        ctx.replace_tables(content, lambda folder: os.remove(os.path.join(folder, "heroes.bbb")))
        run = boot(ctx, content, os.path.join(os.path.dirname(content), "p"), "--until-scene", "MainScene", "--frames",
                   "3000", "--realtime", "--timeout", "60")
        expect(run, 1, r"none of the player's \d+ heroes could be made from the tables; (?:the error|the first of \d+ errors): hero \d+ not made")

    def file_where_folder_belongs(ctx):
        folder = ctx.folder("network-tempextract")
        persistent = os.path.join(folder, "p")
        os.makedirs(persistent)
        with open(os.path.join(persistent, "tempExtract"), "w") as f:
            f.write("not a folder")
        run = boot(ctx, ctx.args.content, persistent, "--until-scene", "MainScene", "--frames", "600", "--realtime",
                   "--timeout", "60")
        expect(run, 1, r"(?:the error|the first of \d+ errors): .*tempExtract")

    def full_disk(ctx):
        # The script runs one program: a wrapper puts the file-size limit on the client only.
        folder = ctx.folder("network-full")
        limited = os.path.join(folder, "limited-client")
        with open(limited, "w") as f:
            f.write('#!/bin/sh\nulimit -f 64\nexec "%s" "$@"\n' % ctx.args.client)
        os.chmod(limited, 0o755)
        run = ctx.run([ctx.args.boot, limited, ctx.args.content, os.path.join(folder, "p"), ctx.args.peer_modules,
                       "--until-scene", "MainScene", "--frames", "300", "--realtime", "--timeout", "60"])
        expect(run, 1, r"(?:the error|the first of \d+ errors): .*cannot write \".*/Binaries/.*\.bbb\": File too large")

    def clean_network_boot(ctx):
        folder = ctx.folder("network-clean")
        run = boot(ctx, ctx.args.content, os.path.join(folder, "p"), "--until-scene", "MainScene", "--frames", "3000",
                   "--realtime", "--timeout", "60")
        expect_quiet(run, "a clean network boot")

    return [
        ("no hero table for the player's heroes", no_hero_table),
        ("a file where tempExtract belongs", file_where_folder_belongs),
        ("a full disk on a network run", full_disk),
        ("a clean network boot is quiet", clean_network_boot),
    ]


GROUPS = {"reads": reads_cases, "replies": replies_cases, "damage": damage_cases, "tables": tables_cases,
          "lastlines": lastlines_cases, "network": network_cases}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--client", required=True)
    parser.add_argument("--content", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--bbbtool")
    parser.add_argument("--tables")
    parser.add_argument("--peers")
    parser.add_argument("--boot")
    parser.add_argument("--peer-modules")
    args = parser.parse_args()
    args.content = os.path.abspath(args.content)
    ctx = Context(args)
    os.makedirs(ctx.work, exist_ok=True)
    before = tree(args.content)
    failures = 0
    for name, case in GROUPS[args.group]():
        started = time.monotonic()
        try:
            case(ctx)
            print("ok    %s (%.1f s)" % (name, time.monotonic() - started))
        except Failure as e:
            failures += 1
            print("FAIL  %s: %s" % (name, e))
        if tree(args.content) != before:
            failures += 1
            print("FAIL  %s: the content folder changed" % name)
            before = tree(args.content)
        sys.stdout.flush()
    print("%d of %d cases failed" % (failures, len(GROUPS[args.group]())) if failures else "all cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
