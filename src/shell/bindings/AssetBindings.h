#pragma once
// The asset bundles, the asset loader and the pool queues as the scripts see
// them (bound into the globals of a zarn::script::State):
//
//   AssetBundleManagement.AssetUnloadMode   Normal, Resident, NeverUnload
//   AssetBundleManagement.AssetLoader       Instance; Initialize(fn(ok)),
//       LoadAsset, LoadGlobalAsset, UnloadSceneBundle, UnloadAssetBundle,
//       UnloadAllLoadedBundles, LoadScene, LoadSceneAsync, PATH_URL_PREFIX and
//       BundleAssetMapper (a table: read and replace); on the instance
//       LoadAssetAsync(path, fn(asset) [, mode]), PreloadBattleAssetAsync,
//       LoadResourcesAsync, LoadABManifest(path, fn(bundle, manifest)).
//       Callbacks get nil for a failed load.
//   ZarnEngine.Asset, .Texture2D, .AudioClip, .AssetBundle,
//       .AssetBundleManifest, .AsyncOperation
//   ZarnGamePlay.PoolManager                Instance, UIPool, TemplatePools,
//       Texture2DPools, AudioClipPools (read-only tables), the template,
//       texture and clip operations (rotations as Euler angles; positions are
//       ZarnEngine.Vector3 of the shell's bindings), ClearPool,
//       PreloadingBattleData, the int-list, string-list and JSON queues (lists
//       cross as tables)
//   ZarnGamePlay.Audio, ZarnEngine.AudioSource   every public operation of
//       the music and sound (reached through the start-up's Daemon.Audio),
//       IsActorSilenced (read-write), IsSoundOn (read-only)
struct lua_State;

void RegisterAssetBindings(lua_State* L);
