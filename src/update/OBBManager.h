#pragma once
// The Android expansion file ("main.<build version>.<application id>.obb" in
// the folder the Android activity names): extracted into the workspace's
// platform folder, where the asset loader and the update manager read the
// bundles. No step of the start-up takes this route: the scripts start it
// (ZarnAux.OBBManager.Instance:ExtractOBBFiles(done)). One instance, created
// on first use. Main thread.
#include <functional>
#include <memory>
#include <string>

namespace UpdateExtraction {
class Extraction;
}

namespace ZarnAux {

class OBBManager {
public:
  static OBBManager& Instance();
  ~OBBManager();
  OBBManager(const OBBManager&) = delete;
  OBBManager& operator=(const OBBManager&) = delete;

  // The folder of the expansion files, as the Android activity reports it.
  std::string OBBDIRECTORY_PATH;

  [[nodiscard]] static std::string OBBFileName();
  [[nodiscard]] bool HasOBBFile() const;
  // Without the file, done at once. Otherwise the file is extracted (on a
  // background thread) and done runs when the extraction has ended; a failed
  // one is logged. done may be empty.
  void ExtractOBBFiles(std::function<void()> done);
  [[nodiscard]] bool Extracting() const noexcept { return _extraction != nullptr; }

private:
  OBBManager();
  std::unique_ptr<UpdateExtraction::Extraction> _extraction;
};

}  // namespace ZarnAux
