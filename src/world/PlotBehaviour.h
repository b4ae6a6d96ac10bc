#pragma once
// A plot: a child object of the scene's plot root, with its parts as child
// objects. The root starts part 0; the plot ends when as many parts have
// ended as the list holds, and then tells the root.
//
// Fields: "ID" (the key the root finds it by: "root", "<battle id>_start",
// "<battle id>_end" or a plot id), "PlotPartList" (paths of the part
// objects; without it, the child objects that carry a part, in order), and
// the authoring texts "Name" and "Description".
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

class PlotManagerBehaviour;
class PlotPartBehaviour;

class PlotBehaviour : public zarn::engine::Component {
public:
  std::string Name;
  std::string Description;
  std::string ID;
  std::vector<zarn::engine::Handle<PlotPartBehaviour>> PlotPartList;
  bool Played = false;

  // Counts one ended part; the last one ends the plot.
  void OnPlotPartEnd();
  [[nodiscard]] int PlotPartCount() const noexcept { return _plotPartCount; }
  [[nodiscard]] PlotManagerBehaviour* Root() const;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFirstFrame() override;

private:
  zarn::engine::Handle<PlotManagerBehaviour> _pmb;
  int _plotPartCount = 0;
  std::vector<std::string> partPaths_;
};

}  // namespace ZarnGamePlay
