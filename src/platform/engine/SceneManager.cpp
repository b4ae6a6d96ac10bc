/*
 * Passes scene loading, sources, load callbacks and templates on to the SceneLoader owned by the
 * world, and holds no scene state itself. ActiveSceneName and UnsubscribeSceneLoaded look the
 * world up with TryGet and accept that there is none; the other calls go through Loader(). The
 * frame bookkeeping of AsyncOperation is here too.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/SceneLoader.h"
#include "platform/engine/detail/World.h"

namespace zarn::engine {
namespace {

detail::SceneLoader& Loader() { return *detail::World::Get().scenes; }

}  // namespace

AsyncOperation::AsyncOperation(std::string sceneName)
    : sceneName_(std::move(sceneName)), allowedFrame_(Time::FrameCount()) {}

void AsyncOperation::SetAllowSceneActivation(bool allow) noexcept {
  // Only a change from false to true stamps the frame: allowed at frame 10 and again at 12, it
  // stays 10.
  if (allow && !allowSceneActivation_) allowedFrame_ = Time::FrameCount();
  allowSceneActivation_ = allow;
}

void SceneManager::AddSource(std::shared_ptr<SceneSource> source) { Loader().AddSource(std::move(source)); }
void SceneManager::RemoveSource(const SceneSource* source) { Loader().RemoveSource(source); }
bool SceneManager::LoadScene(std::string_view name) { return Loader().Load(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) { return Loader().LoadAsync(name); }

const std::string& SceneManager::ActiveSceneName() noexcept {
  // The function returns a reference, so the name given without a world must outlive the call.
  static const std::string none;
  auto* world = detail::World::TryGet();
  return world ? world->scenes->ActiveScene() : none;
}

SceneLoadedToken SceneManager::SubscribeSceneLoaded(SceneLoadedCallback callback) {
  return Loader().Subscribe(std::move(callback));
}

void SceneManager::UnsubscribeSceneLoaded(SceneLoadedToken token) {
  // Without a world there is no loader to unsubscribe from, so a late call does nothing.
  if (auto* world = detail::World::TryGet()) world->scenes->Unsubscribe(token);
}

Template SceneManager::LoadTemplate(std::string_view name) { return Loader().LoadTemplate(name); }

SceneObject* SceneManager::Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                                       SceneObject* parent) {
  // Checked first because Root() is dereferenced below.
  if (!original) {
    Log::Error("cannot instantiate an empty template");
    return nullptr;
  }
  return Loader().Instantiate(*original.Root(), parent, &position, &rotation);
}

SceneObject* SceneManager::Instantiate(const Template& original, SceneObject* parent) {
  if (!original) {
    Log::Error("cannot instantiate an empty template");
    return nullptr;
  }
  // Null pointers tell the loader that no position or rotation was given, unlike the overload
  // above.
  return Loader().Instantiate(*original.Root(), parent, nullptr, nullptr);
}

}  // namespace zarn::engine
