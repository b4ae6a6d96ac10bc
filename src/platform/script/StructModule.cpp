// The "struct" module: binary records to and from Lua strings.
//
//   struct.pack(format, v1, v2, ...)      -> string
//   struct.unpack(format, s [, start])    -> v1, v2, ..., position after the last byte read
//   struct.size(format)                   -> bytes a record of the format takes
//
// Format characters: "<" little-endian, ">" big-endian, "=" the machine's
// order; "!n" aligns items to at most n bytes ("!" alone: the machine's
// largest alignment; 1, no alignment, at the start); "x" one zero byte;
// "b"/"B" signed/unsigned char, "h"/"H" short, "l"/"L" long, "T" size_t,
// "in"/"In" a signed/unsigned integer of n bytes (1 to 8; the size of int
// without n); "f" float, "d" double; "s" a zero-terminated string; "cn" n
// bytes of a string ("c0" packs the whole string, and unpacks as many bytes
// as the integer read just before says); spaces are ignored. Integers travel
// as Lua numbers.
#include "platform/script/NativeModules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zarn::script {
namespace {

constexpr int kMaxIntSize = 8;

struct Header {
  bool little = true;  // the byte order of the items
  std::size_t align = 1;
};

bool MachineIsLittle() {
  const std::uint16_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

constexpr std::size_t kMachineAlign = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number after an option letter, or `otherwise` when none follows.
std::size_t ReadNumber(const char*& format, std::size_t otherwise) {
  if (!IsDigit(*format)) return otherwise;
  std::size_t n = 0;
  while (IsDigit(*format)) {
    n = n * 10 + static_cast<std::size_t>(*format++ - '0');
    if (n > (1u << 30)) break;
  }
  return n;
}

// The size of the item of option `opt` (its count already read for 'i', 'I'
// and 'c'); 0 for 's' and the options that take no room. Raises on an
// unknown option or a bad integer size.
std::size_t OptionSize(lua_State* L, char opt, const char*& format, Header& h) {
  switch (opt) {
    case 'B':
    case 'b': return 1;
    case 'H':
    case 'h': return sizeof(short);
    case 'L':
    case 'l': return sizeof(long);
    case 'T': return sizeof(std::size_t);
    case 'f': return sizeof(float);
    case 'd': return sizeof(double);
    case 'x': return 1;
    case 'c': return ReadNumber(format, 1);
    case 'i':
    case 'I': {
      const std::size_t size = ReadNumber(format, sizeof(int));
      if (size < 1 || size > kMaxIntSize) luaL_error(L, "struct: integer size %d is not between 1 and %d", static_cast<int>(size), kMaxIntSize);
      return size;
    }
    case 's':
    case ' ': return 0;
    case '<': h.little = true; return 0;
    case '>': h.little = false; return 0;
    case '=': h.little = MachineIsLittle(); return 0;
    case '!': {
      const std::size_t align = ReadNumber(format, kMachineAlign);
      if (align == 0 || (align & (align - 1)) != 0) luaL_error(L, "struct: alignment %d is not a power of 2", static_cast<int>(align));
      h.align = align;
      return 0;
    }
    default: return static_cast<std::size_t>(luaL_error(L, "struct: invalid format option '%c'", opt));
  }
}

// Padding before an item of `size` bytes at `offset`.
std::size_t Padding(char opt, std::size_t size, std::size_t offset, const Header& h) {
  if (h.align <= 1 || opt == 'c' || opt == 's' || size == 0) return 0;
  std::size_t align = size < h.align ? size : h.align;
  while (align & (align - 1)) --align;  // a power of 2 not above the item's size
  return (align - (offset & (align - 1))) & (align - 1);
}

void PutInteger(luaL_Buffer& b, std::uint64_t value, std::size_t size, bool little) {
  char bytes[kMaxIntSize];
  for (std::size_t i = 0; i < size; ++i) {
    bytes[little ? i : size - 1 - i] = static_cast<char>(value & 0xff);
    value >>= 8;
  }
  luaL_addlstring(&b, bytes, size);
}

std::uint64_t GetInteger(const char* data, std::size_t size, bool little) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(data[little ? size - 1 - i : i]);
  return value;
}

// The bytes of a float or double in the header's order.
template <class F> void PutFloat(luaL_Buffer& b, F value, bool little) {
  char bytes[sizeof(F)];
  std::memcpy(bytes, &value, sizeof(F));
  if (little != MachineIsLittle())
    for (std::size_t i = 0; i < sizeof(F) / 2; ++i) std::swap(bytes[i], bytes[sizeof(F) - 1 - i]);
  luaL_addlstring(&b, bytes, sizeof(F));
}

template <class F> F GetFloat(const char* data, bool little) {
  char bytes[sizeof(F)];
  std::memcpy(bytes, data, sizeof(F));
  if (little != MachineIsLittle())
    for (std::size_t i = 0; i < sizeof(F) / 2; ++i) std::swap(bytes[i], bytes[sizeof(F) - 1 - i]);
  F value;
  std::memcpy(&value, bytes, sizeof(F));
  return value;
}

bool IsSigned(char opt) { return opt == 'b' || opt == 'h' || opt == 'l' || opt == 'i'; }

int Pack(lua_State* L) {
  const char* format = luaL_checkstring(L, 1);
  Header h;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  int arg = 2;
  std::size_t offset = 0;
  while (*format) {
    const char opt = *format++;
    const std::size_t size = OptionSize(L, opt, format, h);
    const std::size_t pad = Padding(opt, size, offset, h);
    for (std::size_t i = 0; i < pad; ++i) luaL_addchar(&b, '\0');
    offset += pad;
    switch (opt) {
      case 'b':
      case 'B':
      case 'h':
      case 'H':
      case 'l':
      case 'L':
      case 'T':
      case 'i':
      case 'I': {
        const lua_Number n = luaL_checknumber(L, arg);
        if (!(n >= -9223372036854775808.0 && n < 18446744073709551616.0)) luaL_argerror(L, arg, "integer out of range");
        ++arg;
        const std::uint64_t bits = n < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) : static_cast<std::uint64_t>(n);
        PutInteger(b, bits, size, h.little);
        break;
      }
      case 'x': luaL_addchar(&b, '\0'); break;
      case 'f': PutFloat(b, static_cast<float>(luaL_checknumber(L, arg++)), h.little); break;
      case 'd': PutFloat(b, static_cast<double>(luaL_checknumber(L, arg++)), h.little); break;
      case 'c':
      case 's': {
        std::size_t length = 0;
        const char* text = luaL_checklstring(L, arg, &length);
        std::size_t take = length;
        if (opt == 'c' && size != 0) {
          if (length < size) luaL_argerror(L, arg, "string too short");
          take = size;
        }
        luaL_addlstring(&b, text, take);
        if (opt == 's') {
          luaL_addchar(&b, '\0');
          ++take;
        }
        ++arg;
        offset += take;
        continue;
      }
      default: break;
    }
    offset += size;
  }
  luaL_pushresult(&b);
  return 1;
}

int Unpack(lua_State* L) {
  const char* format = luaL_checkstring(L, 1);
  std::size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  const lua_Number start = luaL_optnumber(L, 3, 1);
  luaL_argcheck(L, start >= 1, 3, "offset must be 1 or greater");
  std::size_t pos = static_cast<std::size_t>(start) - 1;
  Header h;
  int results = 0;
  lua_Number lastInteger = 0;
  while (*format) {
    const char opt = *format++;
    const std::size_t size = OptionSize(L, opt, format, h);
    pos += Padding(opt, size, pos, h);
    if (pos > length || size > length - pos) luaL_argerror(L, 2, "data string too short");
    luaL_checkstack(L, 2, "too many results");
    switch (opt) {
      case 'b':
      case 'B':
      case 'h':
      case 'H':
      case 'l':
      case 'L':
      case 'T':
      case 'i':
      case 'I': {
        std::uint64_t bits = GetInteger(data + pos, size, h.little);
        lua_Number value = 0;
        if (IsSigned(opt) && size < 8 && (bits >> (size * 8 - 1)) != 0) {
          bits |= ~std::uint64_t{0} << (size * 8);  // sign-extend
        }
        value = IsSigned(opt) ? static_cast<lua_Number>(static_cast<std::int64_t>(bits)) : static_cast<lua_Number>(bits);
        lua_pushnumber(L, value);
        lastInteger = value;
        ++results;
        break;
      }
      case 'x': break;
      case 'f':
        lua_pushnumber(L, GetFloat<float>(data + pos, h.little));
        ++results;
        break;
      case 'd':
        lua_pushnumber(L, GetFloat<double>(data + pos, h.little));
        ++results;
        break;
      case 'c': {
        std::size_t take = size;
        if (take == 0) {
          if (results == 0 || lastInteger < 0) luaL_error(L, "struct: format 'c0' needs a length read before it");
          take = static_cast<std::size_t>(lastInteger);
          if (take > length - pos) luaL_argerror(L, 2, "data string too short");
        }
        lua_pushlstring(L, data + pos, take);
        ++results;
        pos += take;
        continue;
      }
      case 's': {
        const void* end = std::memchr(data + pos, '\0', length - pos);
        if (!end) luaL_argerror(L, 2, "unfinished string in data");
        const std::size_t take = static_cast<std::size_t>(static_cast<const char*>(end) - (data + pos));
        lua_pushlstring(L, data + pos, take);
        ++results;
        pos += take + 1;
        continue;
      }
      default: break;
    }
    pos += size;
  }
  lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
  return results + 1;
}

int Size(lua_State* L) {
  const char* format = luaL_checkstring(L, 1);
  Header h;
  std::size_t offset = 0;
  while (*format) {
    const char opt = *format++;
    const std::size_t size = OptionSize(L, opt, format, h);
    if (opt == 's' || (opt == 'c' && size == 0)) luaL_argerror(L, 1, "options 's' and 'c0' have no fixed size");
    offset += Padding(opt, size, offset, h) + size;
  }
  lua_pushnumber(L, static_cast<lua_Number>(offset));
  return 1;
}

}  // namespace

int OpenStructModule(lua_State* L) {
  static const luaL_Reg kFunctions[] = {{"pack", &Pack}, {"unpack", &Unpack}, {"size", &Size}, {nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  for (const luaL_Reg* f = kFunctions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  return 1;
}

}  // namespace zarn::script
