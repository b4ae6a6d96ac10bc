#pragma once
// The gateway client as the scripts see it:
//
//   ZarnSecurity.SecurityAgent   EncryptString(text), DecodeString(text): the
//                                body cipher; nil after a logged error
//   ZarnGamePlay.OvixHttpRequest CreateHttpRequest(route, json, fn, urlType,
//                                showCircle), HttpRequest(route, json, fn, urlType)
//                                (the same with the circle shown),
//                                HttpPostData(route, fileKey, path, fields, fn,
//                                urlType), CheckHttpCallBackState(reply),
//                                BaseAddress(urlType), BUFFER_SIZE, DefaultTimeout
//
// fn is called on the main thread with (ok, data); it may be nil. The form
// fields are a table of name = value, sent in name order, or an array of
// { name, value } pairs, sent in array order. The gateway key and the other
// settings are not reachable from the scripts.
struct lua_State;

void RegisterGatewayBindings(lua_State* L);
