#!/usr/bin/env python3
"""Boots the client on a persistent folder that an update of an earlier
content left: its stored "clientVersion" is the bare build version, its
resource version is the sample patch's, and its "config" bundle and bundle
manifest are older than the shipped ones (the bundle holds another table, the
manifest knows no other bundle). The client must not run on them: the
start-up clears the folder, the update installs the patch again, and at the
end the "config" bundle in the persistent folder is the shipped one.

  stale_persistent.py PERSISTENT CONTENT BOOT [boot arguments...]

BOOT runs the client (scripts/boot-with-peers with its CLIENT CONTENT
PERSISTENT PEER_MODULES and options); its output is passed through.
"""
import json
import os
import shutil
import subprocess
import sys
import zipfile


def bundle(path, entries):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w") as archive:
        for name, text in entries.items():
            archive.writestr(name, text)


def main():
    persistent, content, boot = sys.argv[1:4]
    shutil.rmtree(persistent, ignore_errors=True)
    os.makedirs(os.path.join(persistent, "TemporaryData"))
    with open(os.path.join(persistent, "TemporaryData", "TemporaryData.json"), "w") as f:
        json.dump({"clientVersion": "1.0.0"}, f)
    platform = os.path.join(persistent, "AssetBundles", "android")
    os.makedirs(platform)
    with open(os.path.join(platform, "clientAssetVersion"), "w") as f:
        f.write("1001")
    with open(os.path.join(platform, "bundle_version"), "w") as f:
        json.dump([{"BundleName": "config", "Version": "2"}], f)
    bundles = os.path.join(platform, "AssetBundles")
    bundle(os.path.join(bundles, "config"), {"assets/aboriginalresources/config/old_table": "{}"})
    bundle(os.path.join(bundles, "assetbundlemanifest"), {"assetbundlemanifest": json.dumps({"bundles": {"config": []}})})

    run = subprocess.run([boot] + sys.argv[4:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(run.stdout)
    if run.returncode != 0:
        return run.returncode
    with open(os.path.join(bundles, "config"), "rb") as f:
        held = f.read()
    with open(os.path.join(content, "AssetBundles", "Android", "AssetBundles", "config"), "rb") as f:
        shipped = f.read()
    if held != shipped:
        print("stale_persistent: the persistent \"config\" bundle is not the shipped one")
        return 1
    print("stale_persistent: the persistent \"config\" bundle is the shipped one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
