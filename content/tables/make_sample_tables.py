#!/usr/bin/env python3
# Writes the sample tables that name the heroes, characters, quality grades and
# items of the test peers' player data (tools/peers/pomelo: hero characters
# 100..399, items 1000..1599), the table-bound IGB events and the music
# records. Run it after changing those ranges; the build compiles the JSON.
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import make_client_battle_fixture as client_battle  # noqa: E402  the sample client battle's heroes
SCHEMA = os.path.join(HERE, "..", "..", "src", "config", "TableSchema.def")


def schema_columns(table):
    """The columns the readers read of the table, in schema order, after "id"
    (a column whose kind comes from the file is left out)."""
    text = open(SCHEMA).read()
    block = re.search(r"ZARN_TABLE\(%s,.*?ZARN_TABLE_END" % re.escape(table), text, re.S).group(0)
    return ["id"] + re.findall(r"ZARN_COLUMN\((\w+), \d+, (?!FromFile)\w+\)", block)


def full(name, rows):
    """The table with every known column; rows are objects by column name and a
    column a row leaves out is an empty cell."""
    return {"name": name, "columns": schema_columns(name), "rows": rows}
CHARACTERS = range(100, 400)
ITEMS = range(1000, 1600)
QUALITIES = range(1, 6)
BATTLE_HEROES = {row["id"] for row in client_battle.HERO_ROWS}
# The heroes of the sample player's formation (the offline player,
# content/configs/offline_player.json, and the test game server's player):
# their high-detail models and relax skills stand in the main city, and the
# warden has a recruit skill for the recruit show and a show action for the
# turning hero (the others play the animator's "Recruit" and "Show").
# Character 107, a second warden, is owned by neither player: a hero to gain.
CITY_HEROES = {104: "Warden", 105: "Ranger", 106: "Sage", 107: "Warden"}
CITY_MODELS = "ZarnTemplates/Heroes/High/"
CITY_SKILLS = "ZarnTemplates/Heroes/Actions/"


def city_hero(c):
    row = {"id": c, "heroType": 1 + c % 3, "qualityId": 1 + c % 5, "quality": 1 + c % 5}
    name = CITY_HEROES.get(c)
    if name:
        row.update({"highTemplateURL": CITY_MODELS + name, "relaxActionPath": CITY_SKILLS + name + "_Relax", "initialId": c})
    if name == "Warden":
        row.update({"drunbyActionPath": [CITY_SKILLS + name + "_Drunby"], "showActionPath": CITY_SKILLS + name + "_Show"})
    return row


def write(name, tables):
    lines = ['{"tables": [']
    for t, table in enumerate(tables):
        lines.append('  {"name": %s, "columns": %s, "rows": [' % (json.dumps(table["name"]), json.dumps(table["columns"])))
        rows = [json.dumps(row) for row in table["rows"]]
        lines.append(",\n".join("    " + row for row in rows))
        lines.append("  ]}" + ("," if t + 1 < len(tables) else ""))
    lines.append("]}")
    with open(os.path.join(HERE, name + ".json"), "w") as out:
        out.write("\n".join(lines) + "\n")


write("heroes", [
    # One star level per character: the hero id is the character id.
    # The sample client battle's heroes in place of the first characters' plain rows.
    full("hero_base", sorted([{"id": c, "cid": c, "starLevel": 1, "hp": 1000, "attackDamage": 100, "attackInterval": 1.0}
                              for c in CHARACTERS if c not in BATTLE_HEROES] + client_battle.HERO_ROWS,
                             key=lambda row: row["id"])),
    full("hero_character", sorted([city_hero(c) for c in CHARACTERS if c not in BATTLE_HEROES] + client_battle.CHARACTER_ROWS,
                                  key=lambda row: row["id"])),
    full("hero_quality", [{"id": q, "levelLimit": 60 + 10 * q, "maxStarLevel": 5} for q in QUALITIES]),
    # The quality grades a hero record names ("qualityId").
    full("hero_upgrade", [{"id": q, "quality": q} for q in QUALITIES]),
    # No hieron groups yet: the bonus of every hero is none.
    full("hero_hieron", []),
    # Hand-book levels by rising experience, each adding maximum hit points
    # and attack damage (attributes 5 and 1); the test player has collected
    # no hand-book heroes, so none is reached.
    full("hero_handbook_level", [{"id": level, "xp": 100 * level * level, "attr": {"5": 50 * level, "1": 5 * level}}
                                 for level in range(1, 11)]),
])
write("items", [
    # Materials, money and other items: no consumable, which would need its own table.
    full("item_base", [{"id": i, "type": (3, 5, 6)[i % 3], "quality": 1 + i % 5, "price": 10, "sortId": i} for i in ITEMS]),
])
write("igb_events", [
    {"name": "igb_events", "columns": ["id", "dataStruct"],
     "rows": [[6001, "player_info&&level"], [6003, "player_info&&diamond"], [6004, "player_info&&energy"],
              [6005, "player_info&&vipLevel"]]},
])
write("audio", [
    # The music of the main scene, the battles and the mini-game, and the
    # battle's cues (the heroes' landing, the nemesis's coming, the battle's
    # start, its last ten seconds), the recruit show's sound and the header's
    # close button (2001), which the sample content plays with the click.
    {"name": "audio", "columns": ["id", "path"],
     "rows": [[1001, "ZarnAudio/Music/Main_Bg.wav"], [1002, "ZarnAudio/Music/Battle_Bg.wav"],
              [1005, "ZarnAudio/Music/Battle_Bg.wav"], [1006, "ZarnAudio/Music/Battle_Bg.wav"],
              [1007, "ZarnAudio/Music/Battle_Bg.wav"], [2001, "ZarnAudio/UI/click.wav"],
              [2018, "ZarnAudio/UI/click.wav"],
              [2019, "ZarnAudio/UI/click.wav"], [2020, "ZarnAudio/UI/click.wav"],
              [2025, "ZarnAudio/UI/click.wav"], [2054, "ZarnAudio/UI/click.wav"]]},
])

# The panels of the sample content. Lua panels (isLua 0) open by name and load
# their template from the bundle "ui/panels"; the loading panel and the
# confirm dialog are template panels (the dialog a built-in one). No panel
# plays a sound (-1).
LUA_PANELS = ["LoginPanel", "LevelMapPanel", "MainScenePanel", "HeroDrunbyPanel", "HeroInfoPanelNew", "BattleVictoryPanel", "ArenaVictoryPanel", "BattleDefeatPanel",
              "PlayerLevelUpPanel", "TextTipsPanel", "RequestErrorPanel", "ReConnectNetWorkPanel",
              "BattleSettingPanel", "SkillTipsPanel", "TeamChatPanel", "MultiPlayersLoadingPanel", "ArenaMainPanel",
              "MapLevelInfoPanel"]
write("panels", [
    full("panel", [{"id": name, "path": "Windows/%s/%s" % (name, name), "isLua": 0, "showAudio": -1, "closeAudio": -1}
                   for name in LUA_PANELS] +
                  [{"id": "LoadingScenePanel", "path": "Loading/LoadingScenePanel", "isLua": 1, "showAudio": -1,
                    "closeAudio": -1, "isFullScreen": 1},
                   {"id": "ConfirmCancelPanel", "path": "Windows/Generic/ConfirmCancelPanel", "isLua": 1, "showAudio": -1,
                    "closeAudio": -1}]),
])
