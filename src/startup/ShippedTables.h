#pragma once
// The configuration tables in the table store, as the hot update leaves them
// once it has brought the files up to date: the store loaded from the
// persistent "Binaries" folder and the battle modifiers cached. The offline
// sign-in first extracts the tables the application ships there. Main
// thread; each logs its failure and returns false.
namespace ZarnDaemon {

bool LoadTables();
// "Configs/StaticConfigs.zip" of the streaming assets into "Binaries".
bool ExtractShippedTables();

}  // namespace ZarnDaemon
