#pragma once
// Pictures and user avatars downloaded into disk caches, one download per
// address (or user id) for every request that arrives while it runs, and the
// check whether the server has switched a game function off. Static, main
// thread only; callbacks run on the main thread.
//
// Pictures are fetched over HTTPS only, the server certificate verified. A
// picture's cache file is named by the SHA-256 of its whole address plus its
// extension when that is a picture extension, so two addresses never share a
// file; the folder given by the caller must stay inside the cache folder. A
// download counts only with a 2xx status and a body that is a whole PNG, JPEG,
// GIF or BMP file that decodes; anything else is deleted, never decoded or
// kept, and every waiting callback gets no texture (null).
//
// Every texture handed out is lent to the callbacks it was given to: one
// texture shared by several callbacks lives until each receiver has given it
// back with UnloadImage, then it is destroyed, once (its content dropped; a
// script's handle to it then reads nil).
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Asset.h"
#include "platform/io/Bytes.h"
#include "platform/io/HttpClient.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnAux {

// The picture cache folder: Permanent "PermanentImage", any other value "TempImage".
enum class SaveType { Permanent = 0, Temp = 1 };

// What the cache takes from the modules above the shell; the start-up library
// installs it. Missing pieces read as: no setting (0), no function switched
// off, no avatar address (avatar downloads fail).
struct QXUtilitiesConnection {
  std::function<float(std::string_view name)> globalSetting;  // GlobalSetting.GetValueByName
  std::function<std::vector<int>()> functionList;             // DataCenterManager.FunctionList
  // NetWorkConnection.AVATAR_URL, the gateway's own address: when it is plain
  // HTTP (a gateway without TLS), pictures may come over plain HTTP too.
  std::function<std::string()> avatarUrl;
  zarn::io::HttpSettings http;                                // extra trusted authorities
  // Where transfer results go; the main-thread queue when empty.
  zarn::io::Executor deliver;
};

class QXUtilities {
public:
  using Texture2D = zarn::engine::Texture2D;
  using TextureAction = std::function<void(Texture2D*)>;
  using SceneObjectHandle = zarn::engine::Handle<zarn::engine::SceneObject>;

  // Installs the connection; drops the running downloads (their callbacks
  // never run) and the waiting requests.
  static void SetConnection(QXUtilitiesConnection connection);
  // Drops the running downloads and every waiting request, and forgets the
  // read setting; lent textures stay lent.
  static void Shutdown();

  static void DownloadImage(const std::string& url, int type, TextureAction action, const std::string& directoryName);
  // Forgets every waiting picture callback; running downloads still fill
  // their cache files.
  static void ClearDownloadImagenAction();
  // Gives back a lent texture; the last receiver's return destroys it. Null,
  // and a texture that is not lent (any more), are ignored with a warning.
  static void UnloadImage(Texture2D* tex);

  // The avatar of user uid in version timeStamp, for action while its owner
  // exists. An action with a non-null key is registered once per running
  // download.
  static void DownloadUserIcon(int uid, std::int64_t timeStamp, SceneObjectHandle userIconGo, TextureAction action,
                               const void* actionKey = nullptr);

  [[nodiscard]] static bool CheckToggleState(int key);

  // Whether the bytes of a cached picture are a whole file: PNG with its
  // closing chunk, BMP of its declared size, GIF and JPEG with their end
  // markers in the second half.
  [[nodiscard]] static bool IsCompletedImage(zarn::io::ByteView bytes) noexcept;
  // The cache file of an address inside folder: the SHA-256 of the whole
  // address in hex and the address's picture extension, if it has one.
  [[nodiscard]] static std::string CacheFileName(std::string_view url);
  // folder + the caller's folder name, or none when that name leaves the folder.
  [[nodiscard]] static std::optional<std::string> ConfinedFolder(const std::string& folder,
                                                                 std::string_view directoryName);
  // Number of textures lent out and not yet given back by every receiver.
  [[nodiscard]] static std::size_t LentTextureCount();
};

}  // namespace ZarnAux
