#pragma once
// The shell's base services as the scripts see them; the start-up object and
// the other modules bind their own (startup/AllBindings.h binds them all).
// RegisterShellBindings binds, into the globals of a zarn::script::State (the
// bindings hold script functions, which need one); binding again into the same
// state changes nothing:
//
//   ZarnEngine.SceneObject   engine objects by weak handle: name, tag, layer,
//                            activeSelf, activeInHierarchy, parent (read-write),
//                            SetActive, CompareTag, FindChild; Find, FindByPath.
//                            An object the engine destroyed reads as nil.
//   ZarnEngine.Vector3       value: x, y, z, New(), New(x, y, z)
//   ZarnEngine.Ray           value: origin, direction, GetPoint(distance)
//   ZarnEngine.Camera        cameras by weak handle: enabled, fieldOfView,
//                            orthographic, orthographicSize, nearClipPlane,
//                            farClipPlane, depth, cullingMask (read-write);
//                            WorldToScreenPoint, ScreenToWorldPoint,
//                            ScreenPointToRay
//   ZarnDaemon.DoOnMainThread   EnqueueToMainThread(fn), ClearThread(), OnFrame()
//   ZarnGamePlay.TimeManager, ZarnGamePlay.TimingActionManager   the clock and
//                            timed actions (the start-up registry hands them
//                            out); timestamps the scripts are handed as ints
//                            are checked to fit
//   ZarnAux.Tags, ZarnAux.LayersID   tag names and layer numbers
//   ZarnNotification.Events, .NotificationCenter, .ZarnEventArgs, .ArgKeys
//                            the event bus; script functions are its handlers
//   DiskManager              the persistent folders and the settings store
//   ZarnAux.PellumarStack    the string stack: New(), Push, Pop, Peek, ...
//
// Errors of the bound operations reach the script as errors of the call.
struct lua_State;

void RegisterShellBindings(lua_State* L);
