/*
 * Fetches pictures and user avatars into disk folders, decodes them and lends the textures to
 * callbacks, which give them back through UnloadImage. A request is served from disk when a usable
 * file is there; otherwise it joins a waiting list, and one transfer serves the whole list. The
 * HTTP client delivers its result through an executor, by default the main thread's queue, to
 * FinishImage or FinishIcon, which load the file and pass it to Lend. All of this shares one
 * CacheState without a lock, so requests and completions have to run on the same thread.
 * SetConnection and Shutdown drop the running transfers but leave lent textures with their
 * holders.
 */
#include "shell/QXUtilities.h"

#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"
#include "platform/io/Files.h"
#include "platform/io/Image.h"
#include "platform/io/Json.h"
#include "shell/DiskManager.h"
#include "shell/DoOnMainThread.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>

namespace ZarnAux {
namespace {

using zarn::engine::Log;
using zarn::engine::Texture2D;
using zarn::io::Files;
using TextureAction = QXUtilities::TextureAction;

// One caller waiting for an avatar. key lets a repeated request be recognised, and a null key
// matches nothing; owner is checked at completion, and the action is skipped if the owner is gone.
struct IconRequest {
  TextureAction action;
  const void* key = nullptr;
  QXUtilities::SceneObjectHandle owner;
};

// Keeps a texture alive while callbacks hold it; holders is the number of UnloadImage calls still
// to come.
struct Loan {
  std::shared_ptr<Texture2D> texture;
  std::size_t holders = 0;
};

struct CacheState {
  QXUtilitiesConnection connection;
  std::unique_ptr<zarn::io::HttpClient> client;
  // Bumped whenever the client is dropped: a completion queued by an older
  // client finds its generation gone and does nothing.
  std::uint64_t generation = 0;
  std::map<std::string, std::vector<TextureAction>> currentDownloadImagenAction;
  std::set<std::string> runningImages;  // outlives ClearDownloadImagenAction
  // An entry here also marks the user's transfer as running, so each way out of a download has to
  // remove it. Pictures keep that mark separately, in runningImages.
  std::map<int, std::vector<IconRequest>> currentDownloadUserIconAction;
  // Zero means not read yet: FinishIcon then asks globalSetting for it.
  int userAvatarBufferMaxCount = 0;
  std::map<const Texture2D*, Loan> lent;
};

CacheState& State() {
  static CacheState state;
  return state;
}

// Waiting callbacks are discarded without being called. lent is left alone, so textures handed out
// earlier can still be returned.
void DropTransfers() {
  auto& s = State();
  s.client.reset();
  ++s.generation;
  s.currentDownloadImagenAction.clear();
  s.runningImages.clear();
  s.currentDownloadUserIconAction.clear();
}

// Created on first use, and again after DropTransfers, so a new client picks up the executor and
// HTTP settings of the current connection.
zarn::io::HttpClient& Client() {
  auto& s = State();
  if (!s.client) {
    zarn::io::Executor deliver = s.connection.deliver;
    if (!deliver) deliver = [](std::function<void()> action) { ZarnDaemon::DoOnMainThread::EnqueueToMainThread(std::move(action)); };
    s.client = std::make_unique<zarn::io::HttpClient>(std::move(deliver), s.connection.http);
  }
  return *s.client;
}

// The scheme of an address in lower case ("https", "http", ...); empty
// without one.
std::string SchemeOf(std::string_view url) {
  const auto end = url.find("://");
  if (end == std::string_view::npos || end == 0) return {};
  std::string scheme(url.substr(0, end));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

// Pictures come over HTTPS (verified), or over plain HTTP only when the
// gateway itself is plain HTTP: the avatar address is the gateway's own, so
// its scheme is the gateway's.
bool IsAllowedScheme(std::string_view url) {
  const std::string scheme = SchemeOf(url);
  if (scheme == "https") return true;
  if (scheme != "http") return false;
  // Without an avatar address there is no gateway scheme to compare with, and plain HTTP is
  // refused.
  const auto& avatarUrl = State().connection.avatarUrl;
  return avatarUrl && SchemeOf(avatarUrl()) == "http";
}

// Exceptions stop here so that one failing callback does not keep Lend from calling those after
// it.
void Call(const TextureAction& action, Texture2D* texture) {
  if (!action) return;
  try {
    action(texture);
  } catch (const std::exception& e) {
    Log::Error("QXUtilities: a picture callback failed: {}", e.what());
  }
}

// Lends the texture to every action (each one holds it until UnloadImage)
// and calls them in order; null goes to all of them when there is no texture.
void Lend(std::shared_ptr<Texture2D> texture, const std::vector<TextureAction>& actions) {
  Texture2D* lent = texture.get();
  // The loan is entered before any callback runs, because a callback may call UnloadImage at once.
  // With three actions holders starts at 3, so an early return leaves 2 and the texture stays
  // alive for the others.
  if (lent && !actions.empty()) State().lent[lent] = Loan{std::move(texture), actions.size()};
  for (const auto& action : actions) Call(action, lent);
}

void RemoveDownload(const std::string& path) {
  (void)Files::RemoveFile(path);
  (void)Files::RemoveFile(path + ".part");
}

// The texture of a whole, decodable picture file; null (logged) otherwise.
std::shared_ptr<Texture2D> LoadPicture(const std::string& path) {
  auto bytes = Files::ReadBytes(path);
  if (!bytes) {
    Log::Error("QXUtilities: cannot read {}: {}", path, bytes.error().message);
    return nullptr;
  }
  // Checked before decoding, so a file cut short is turned away without the work of a decode.
  if (!QXUtilities::IsCompletedImage(bytes.value())) {
    Log::Warning("QXUtilities: {} is not a whole picture", path);
    return nullptr;
  }
  auto image = zarn::io::DecodeImage(bytes.value());
  if (!image) {
    Log::Warning("QXUtilities: {} does not decode: {}", path, image.error().message);
    return nullptr;
  }
  auto& picture = image.value();
  return std::make_shared<Texture2D>(path, picture.width, picture.height, std::move(picture.rgba));
}

// A picture or an avatar is a few hundred kilobytes; a larger body is not
// one, and is refused before it fills the cache folder.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{16} << 20;

zarn::io::HttpRequest Get(const std::string& url) {
  zarn::io::HttpRequest request;
  request.url = url;
  request.maxBodyBytes = kMaxPictureBytes;
  return request;
}

void FinishImage(const std::string& url, const std::string& path, const zarn::io::HttpResult& result) {
  auto& s = State();
  // The running mark goes before the callbacks run, so that a callback asking for the same address
  // again can start a new transfer.
  s.runningImages.erase(url);
  std::shared_ptr<Texture2D> texture;
  if (!result.ok) Log::Warning("QXUtilities: download of {} failed: {}", url, result.error);
  else texture = LoadPicture(path);
  if (!texture) RemoveDownload(path);
  // The list is taken out of the map before it is walked: a callback that requests the same
  // address adds to a fresh list. After ClearDownloadImagenAction there may be none, and then the
  // picture just stays on disk.
  auto waiting = s.currentDownloadImagenAction.extract(url);
  if (waiting) Lend(std::move(texture), waiting.mapped());
}

std::optional<std::int64_t> AvatarInt(const std::string& key) {
  auto value = DiskManager::ReadAvatarDataFromDisk(key);
  if (value && value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

// Taking the waiting list out at the start also ends the user's running mark, whether the download
// succeeded or not.
void FinishIcon(int uid, std::int64_t timeStamp, const std::string& path, const zarn::io::HttpResult& result) {
  auto& s = State();
  auto waiting = s.currentDownloadUserIconAction.extract(uid);
  std::shared_ptr<Texture2D> texture;
  if (!result.ok) Log::Error("QXUtilities: avatar download of user {} failed: {}", uid, result.error);
  else texture = LoadPicture(path);
  if (!texture) {
    // No callback runs and nothing is counted; the next request downloads again.
    RemoveDownload(path);
    return;
  }
  std::string member = std::to_string(uid);
  // Has to be read before the new time stamp is written; afterwards every avatar would look like a
  // replacement and bufferCount would never rise.
  bool replaced = DiskManager::ReadAvatarDataFromDisk(member).has_value();
  DiskManager::WriteAvatarDataToDisk(member, timeStamp);
  std::vector<TextureAction> present;
  if (waiting)
    for (auto& request : waiting.mapped())
      if (request.owner) present.push_back(std::move(request.action));
  Lend(std::move(texture), present);
  if (replaced) return;  // a replaced avatar does not count
  std::int64_t bufferCount = AvatarInt("bufferCount").value_or(0) + 1;
  std::int64_t today = AvatarInt("todayDownloadCount").value_or(0) + 1;
  DiskManager::WriteAvatarDataToDisk("bufferCount", bufferCount);
  DiskManager::WriteAvatarDataToDisk("todayDownloadCount", today);
  if (s.userAvatarBufferMaxCount == 0 && s.connection.globalSetting)
    s.userAvatarBufferMaxCount = static_cast<int>(s.connection.globalSetting("userAvatarBufferMaxCount"));
  // The buffer may hold exactly the maximum: with a limit of 50, the 51st counted avatar triggers
  // the clearing.
  if (bufferCount > s.userAvatarBufferMaxCount) DiskManager::ClearAvatarBuffer();
}

// Compares the marker with the bytes starting at p and does no bounds check; callers make sure
// that p plus the marker's size stays within b.
bool EndsAt(zarn::io::ByteView b, std::size_t p, std::initializer_list<std::uint8_t> marker) {
  return std::equal(marker.begin(), marker.end(), b.begin() + static_cast<std::ptrdiff_t>(p));
}

// Whether the marker starts at some p with low <= p <= len - marker size,
// searched from the end.
bool MarkerInRange(zarn::io::ByteView b, std::int64_t low, std::initializer_list<std::uint8_t> marker) {
  // Signed on purpose: with 3 bytes and a marker of 5, high is -2 and the loop does not run, where
  // an unsigned value would wrap round.
  std::int64_t high = static_cast<std::int64_t>(b.size()) - static_cast<std::int64_t>(marker.size());
  for (std::int64_t p = high; p >= std::max<std::int64_t>(low, 0); --p)
    if (EndsAt(b, static_cast<std::size_t>(p), marker)) return true;
  return false;
}

bool StartsWith(zarn::io::ByteView b, std::initializer_list<std::uint8_t> signature) {
  return b.size() >= signature.size() && EndsAt(b, 0, signature);
}

}  // namespace

// The old transfers are dropped first because their client was built from the connection being
// replaced.
void QXUtilities::SetConnection(QXUtilitiesConnection connection) {
  DropTransfers();
  State().connection = std::move(connection);
}

// Forgetting the maximum makes the next counted avatar read it again.
void QXUtilities::Shutdown() {
  DropTransfers();
  State().userAvatarBufferMaxCount = 0;
}

// A refused request gets its callback with null, and a cached picture its texture, both before
// this returns. In the remaining case the callback waits for FinishImage.
void QXUtilities::DownloadImage(const std::string& url, int type, TextureAction action, const std::string& directoryName) {
  auto& s = State();
  std::string base = type == static_cast<int>(SaveType::Permanent) ? DiskManager::GetPermanentImagePath()
                                                                    : DiskManager::GetTempImagePath();
  auto folder = ConfinedFolder(base, directoryName);
  if (!folder) {
    Log::Error("QXUtilities: the folder \"{}\" leaves the picture cache; {} not downloaded", directoryName, url);
    return Call(action, nullptr);
  }
  if (!IsAllowedScheme(url)) {
    Log::Error("QXUtilities: pictures come over HTTPS (or HTTP from a plain HTTP gateway) only; {} refused", url);
    return Call(action, nullptr);
  }
  if (auto made = Files::CreateFolders(*folder); !made) {
    Log::Error("QXUtilities: cannot create {}: {}", *folder, made.error().message);
    return Call(action, nullptr);
  }
  std::string path = *folder + "/" + CacheFileName(url);
  // While a transfer runs, the file at this path may be incomplete, so it is not read. A file that
  // fails to load is removed and fetched again.
  if (Files::IsFile(path) && !s.runningImages.contains(url)) {
    if (auto texture = LoadPicture(path)) return Lend(std::move(texture), {std::move(action)});
    RemoveDownload(path);
  }
  s.currentDownloadImagenAction[url].push_back(std::move(action));
  // If the address is already in the set, its transfer is running and the callback just queued
  // will be served by it: three requests in a row cause one download.
  if (!s.runningImages.insert(url).second) return;
  Client().Download(Get(url), path, [url, path, generation = s.generation](zarn::io::HttpResult result) {
    if (generation == State().generation) FinishImage(url, path, result);
  });
}

// Drops the callbacks but not the transfers, whose files still reach the cache.
void QXUtilities::ClearDownloadImagenAction() { State().currentDownloadImagenAction.clear(); }

// Each callback that received the texture calls this once, and the last call destroys it. The
// pointer is only looked up, so null or an unknown texture gives a warning and nothing else.
void QXUtilities::UnloadImage(Texture2D* tex) {
  auto& lent = State().lent;
  auto it = lent.find(tex);
  if (it == lent.end()) {
    Log::Warning("QXUtilities: UnloadImage of a texture that is not lent");
    return;
  }
  if (--it->second.holders > 0) return;
  it->second.texture->Destroy();
  lent.erase(it);
}

void QXUtilities::DownloadUserIcon(int uid, std::int64_t timeStamp, SceneObjectHandle userIconGo, TextureAction action,
                                   const void* actionKey) {
  auto& s = State();
  if (!DiskManager::ReadAvatarDataFromDisk("bufferCount")) DiskManager::WriteAvatarDataToDisk("bufferCount", 0);
  std::string path = DiskManager::UserAvatarData_Path() + std::to_string(uid) + ".png";
  // Read before the entry for uid is created further down; after that the user would always seem
  // to have a transfer running.
  bool running = s.currentDownloadUserIconAction.contains(uid);
  // The file counts as current only if the time stamp stored with it equals the requested one; a
  // missing stamp never matches.
  if (!running && Files::IsFile(path) && AvatarInt(std::to_string(uid)) == timeStamp) {
    if (auto texture = LoadPicture(path)) return Lend(std::move(texture), {std::move(action)});
  }
  auto& waiting = s.currentDownloadUserIconAction[uid];
  // A repeated request with the same key only moves the waiting one to the new owner; its first
  // action is kept. Requests without a key are always added.
  auto same = std::find_if(waiting.begin(), waiting.end(), [&](const IconRequest& r) { return actionKey && r.key == actionKey; });
  if (same != waiting.end()) same->owner = userIconGo;
  else waiting.push_back({std::move(action), actionKey, userIconGo});
  if (running) return;
  RemoveDownload(path);
  std::string base = s.connection.avatarUrl ? s.connection.avatarUrl() : std::string();
  if (!IsAllowedScheme(base)) {
    Log::Error("QXUtilities: no HTTPS or HTTP avatar address (\"{}\"); avatar of user {} not downloaded", base, uid);
    // Without this the user would count as running for good, and later requests would wait for a
    // transfer that never started.
    s.currentDownloadUserIconAction.erase(uid);
    return;
  }
  if (auto made = Files::CreateFolders(DiskManager::UserAvatarData_Path()); !made) {
    Log::Error("QXUtilities: cannot create the avatar folder: {}", made.error().message);
    s.currentDownloadUserIconAction.erase(uid);
    return;
  }
  Client().Download(Get(base + std::to_string(uid) + ".png"), path,
                    [uid, timeStamp, path, generation = s.generation](zarn::io::HttpResult result) {
                      if (generation == State().generation) FinishIcon(uid, timeStamp, path, result);
                    });
}

bool QXUtilities::CheckToggleState(int key) {
  auto& list = State().connection.functionList;
  if (!list) return false;
  auto ids = list();
  return std::find(ids.begin(), ids.end(), key) != ids.end();
}

// Tests for a known signature and then for an ending, without decoding. The end marker need only
// start in about the back half, so extra bytes after it do no harm: with 1000 bytes the first case
// accepts a start from 496 to 995.
bool QXUtilities::IsCompletedImage(zarn::io::ByteView b) noexcept {
  std::int64_t half = static_cast<std::int64_t>(b.size() / 2);
  if (StartsWith(b, {137, 80, 78, 71, 13, 10, 26, 10})) return MarkerInRange(b, half - 4, {68, 174, 66, 96, 130});
  if (StartsWith(b, {66, 77})) {
    if (b.size() < 6) return false;
    // The length is stored lowest byte first: 54, 1, 0, 0 gives 54 + 256 = 310. The last byte is
    // widened before the shift so that a value of 128 or more does not run into the sign bit of an
    // int.
    std::uint32_t declared = b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<std::uint32_t>(b[5]) << 24);
    return b.size() >= declared;
  }
  if (StartsWith(b, {71, 73, 70, 56})) return MarkerInRange(b, half, {0, 59});
  if (StartsWith(b, {255, 216})) return MarkerInRange(b, half + 1, {255, 217});
  return false;
}

// The hash covers the whole address with its query, so two versions of a picture get separate
// files. The extension is read without the query: "a/Pic.PNG?v=2" gives the hash plus ".png". Only
// the listed extensions are kept, so no other text from the address reaches the file name.
std::string QXUtilities::CacheFileName(std::string_view url) {
  auto digest = zarn::io::Sha256(zarn::io::ByteView(reinterpret_cast<const std::uint8_t*>(url.data()), url.size()));
  std::string name = zarn::io::HexLower(digest);
  std::string_view address = url.substr(0, url.find_first_of("?#"));
  std::string_view segment = address.substr(address.find_last_of('/') + 1);
  std::size_t dot = segment.find_last_of('.');
  if (dot == std::string_view::npos) return name;
  std::string extension(segment.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* known : {"png", "jpg", "jpeg", "gif", "bmp"})
    if (extension == known) return name + "." + extension;
  return name;
}

// Appends the parts one by one and gives nothing if any of them could lead elsewhere. Empty parts
// are skipped, so "/a//b/" ends up as a/b below the folder, and an empty name gives the folder
// itself.
std::optional<std::string> QXUtilities::ConfinedFolder(const std::string& folder, std::string_view directoryName) {
  std::string out = folder;
  while (!directoryName.empty()) {
    std::size_t slash = directoryName.find('/');
    std::string_view part = directoryName.substr(0, slash);
    directoryName = slash == std::string_view::npos ? std::string_view() : directoryName.substr(slash + 1);
    if (part.empty()) continue;
    // The explicit length of 3 brings the zero character into the set; a plain literal would end
    // before it.
    if (part == "." || part == ".." || part.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos)
      return std::nullopt;
    out += "/";
    out += part;
  }
  return out;
}

// Counts textures, not holders: one picture lent to three callbacks counts as 1.
std::size_t QXUtilities::LentTextureCount() { return State().lent.size(); }

}  // namespace ZarnAux
