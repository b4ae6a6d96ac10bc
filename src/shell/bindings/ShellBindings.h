#pragma once
// The shell as the scripts see it. RegisterShellBindings binds, into the
// globals of a zarn::script::State (the bindings hold script functions, which
// need one); binding again into the same state changes nothing:
//
//   ZarnEngine.SceneObject   engine objects by weak handle: name, tag, layer,
//                            activeSelf, activeInHierarchy, parent (read-write),
//                            SetActive, CompareTag, FindChild; Find, FindByPath.
//                            An object the engine destroyed reads as nil.
//   ZarnEngine.Vector3       value: x, y, z, New(), New(x, y, z)
//   ZarnDaemon.Daemon        the registry fields, read-write; CurrentActiveCameras
//                            (read-only), the camera and frame-pacing operations,
//                            ClientVersion, GameResVersion, QuitGame, Vibrate
//   ZarnRender.CameraType, ZarnRender.OvixGraphicsQualityTiers   enumerations
//   ZarnDaemon.DoOnMainThread   EnqueueToMainThread(fn), ClearThread(), OnFrame()
//   ZarnGamePlay.TimeManager, ZarnGamePlay.TimingActionManager   the clock and
//                            timed actions (reached through Daemon); timestamps
//                            the scripts are handed as ints are checked to fit
//   ZarnAux.Tags, ZarnAux.LayersID   tag names and layer numbers
//   ZarnNotification.Events, .NotificationCenter, .ZarnEventArgs, .ArgKeys
//                            the event bus; script functions are its handlers
//   DiskManager              the persistent folders and the settings store
//   ZarnAux.PellumarStack    the string stack: New(), Push, Pop, Peek, ...
//   ZarnAux.GlobalConstants  every constant read-only; PlayerTeamMemberNum,
//                            Vector3_OutSideWorld, BattleTimeScale, JobColor and
//                            JobColorHexCode read-write
//
// Errors of the bound operations reach the script as errors of the call.
struct lua_State;

void RegisterShellBindings(lua_State* L);
