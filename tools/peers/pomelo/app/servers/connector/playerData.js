// A generated player data tree of the size a real account has: a few hundred
// heroes and items, tasks, missions and the holy stones. The items and the
// stones come in row-array form (row 0 the column names), which
// "tableDataKeys__" names, as the game server sends its larger tables.
'use strict';

// A hero as the game server describes an own hero: its star level's record
// ("heroId", the character's one star level in the sample tables), battle
// point, attribute values, quality grade, suit and holy-stone plate.
function hero(id, cid) {
  return {_id: id, cid: cid, heroId: cid, level: 1 + (id % 90), star: 1 + (id % 6), quality: 1 + (id % 5),
    qualityId: 1 + (cid % 5), battlePoint: 1000 + id % 500, attrs: [1000, 100, 0, 10, 10], soulId: 0, plate: {},
    exp: id * 7, skills: [{id: cid * 10 + 1, level: 1}, {id: cid * 10 + 2, level: 1}], equips: {}, skin: 0};
}

function generate(uid, level) {
  var heroes = {};
  for (var i = 0; i < 300; i++) heroes[String(100000 + i)] = hero(100000 + i, 100 + i);
  var items = [['_id', 'itemId', 'count']];
  for (var j = 0; j < 600; j++) items.push([200000 + j, 1000 + j, 1 + j % 50]);
  var tasks = {dailyScore: 30};
  for (var k = 0; k < 200; k++) tasks[String(k)] = {id: k, progress: k % 7, state: k % 3};
  var stones = [['id', 'level']];
  for (var s = 0; s < 40; s++) stones.push([500 + s, s % 10]);
  var data = {
    player_info: {uid: uid, name: 'peer player ' + uid, level: level, exp: 1234, vipLevel: 3, coin: 50000,
      diamond: 1200, energy: 120, energyCTS: Math.floor(Date.now() / 1000), avatar: 1, avatarFrame: 1},
    user_hero: heroes,
    user_item: items,
    user_task: tasks,
    // Past the sample level that unlocks automatic battle ("unlock_level_autobattle").
    user_mission: {progress: 101003, darkAreaTime: 0},
    user_camp: {score: 10, energy: 5, weeklyEnergyConsume: 0},
    user_stone: stones,
    user_hero_card: {},
    // The first formation, which the main city shows: the heroes of
    // characters 104 to 106, whose records name city models and relax skills.
    user_formation: {d1: {heros: [104, 105, 106]}},
    extra_data: {luckyHouse: {}, avatarFrame: {}},
    functionList: [1, 2, 3, 4, 5],
    user_activity: {},
    today_first_login: 1
  };
  data.tableDataKeys__ = ['user_item', 'user_stone'];
  return data;
}

module.exports = {generate: generate, hero: hero};
