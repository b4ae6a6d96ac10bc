#pragma once
// The story player in the running client: the one StoryCommandManager lives on
// a root object of its own kept through scene changes, puts its
// panel in the resident UI container and plays its voices and music through
// the audio component. The battle flow's story calls (prepare the level's
// stories, play one by key, stop and destroy them when the battle is left)
// reach it through the functions here.
#include <functional>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnDaemon {

void ConnectStoryPlayer();
// The plots' process-wide manager (Daemon.PlotManager) on the start-up object.
void ConnectPlotManager(zarn::engine::SceneObject& daemon);

// The battle flow's calls; without a player a story is done at once.
void PlayBattleStory(int storyId, std::function<void()> done);
void PrepareBattleStory(int storyId);
void StopBattleStories();

}  // namespace ZarnDaemon
