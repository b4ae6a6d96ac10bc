#!/usr/bin/env python3
"""Lays out the sample content's update as the local update server serves it:

  OUT/versions.json         the locale version and the table versions of the start-up reply
  OUT/locale/<locale>.bbb   the locale text file
  OUT/configures/<name>.bbb the table files that versions.json lists
  OUT/patch/<name>          one asset patch: the "config" bundle and the bundle
                            manifest again, at bundle version 2

  make_update.py VERSIONS LOCALE_FILE LOCALE_NAME TABLE_DIR BUNDLE_DIR PATCH_NAME OUT
"""
import json
import os
import shutil
import sys
import zipfile


def main():
    versions, locale_file, locale_name, table_dir, bundle_dir, patch_name, out = sys.argv[1:8]
    shutil.rmtree(out, ignore_errors=True)
    for kind in ("locale", "configures", "patch"):
        os.makedirs(os.path.join(out, kind))
    shutil.copyfile(versions, os.path.join(out, "versions.json"))
    shutil.copyfile(locale_file, os.path.join(out, "locale", locale_name + ".bbb"))
    with open(versions, encoding="utf-8") as f:
        for _, name in json.load(f)["configures"].values():
            shutil.copyfile(os.path.join(table_dir, name + ".bbb"), os.path.join(out, "configures", name + ".bbb"))
    table = [{"BundleName": "config", "Version": "2"}]
    with zipfile.ZipFile(os.path.join(out, "patch", patch_name), "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("AssetBundles/android/bundle_version", json.dumps(table))
        for bundle in ("config", "assetbundlemanifest"):
            archive.write(os.path.join(bundle_dir, bundle), "AssetBundles/android/AssetBundles/" + bundle)


if __name__ == "__main__":
    main()
