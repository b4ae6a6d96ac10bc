#pragma once
// The selectable server regions that the scripts fill and the server switch
// panel lists with a ping each, and the gateway hosts of the deployments
// (configuration values, empty until set; nothing here reads them).
#include <cstdint>
#include <map>
#include <string>

namespace ZarnGamePlay {

class GameServerConfig {
public:
  struct ServerInfo {
    std::int32_t ID = 0;
    std::string Name;
    std::string URL;  // the region's host, which the switch panel pings
    std::string UTC;  // the region's time-zone label
  };

  static inline std::string GATE_WAY_URL_DEBUG, GATE_WAY_URL_TEST, GATE_WAY_URL_VERSIONREVIEW,
      GATE_WAY_URL_PUBLIC_TEST, GATE_WAY_URL_PUBLIC_PREVIEW, GATE_WAY_URL_PUBLIC_TW, GATE_WAY_URL_PUBLIC_TWTEST1,
      GATE_WAY_URL_PUBLIC_TWTEST2, GATE_WAY_URL_PUBLIC_TWTEST3, GATE_WAY_URL_PUBLIC_EUROPE, GATE_WAY_URL_PUBLIC_TAPTAP,
      GATE_WAY_URL_PUBLIC_VN_TEST, GATE_WAY_URL_KOREA, GATE_WAY_URL_KOREA_TEST1, GATE_WAY_URL_KOREA_TEST2;

  // The regions by id. Main thread.
  static inline std::map<std::int32_t, ServerInfo> ServerConfig;

  static void InitServerConfig() { ServerConfig.clear(); }
};

}  // namespace ZarnGamePlay
