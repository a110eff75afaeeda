#pragma once
// What the automation layer needs to know of the keypad button class: its
// identity, the members of `_BotonQLGrafico` in their fixed order with their
// dispatch ids, the help strings property browsers show, and its event.
#include <array>
#include <cstdint>
#include <string_view>

namespace keybutton {

inline constexpr std::string_view progId = "FlatKey.BotonQLGrafico";
inline constexpr std::string_view typeLibraryName = "FlatKey";
inline constexpr std::string_view typeLibraryHelp = "FlatKey";
inline constexpr int typeLibraryMajor = 1, typeLibraryMinor = 0;
inline constexpr std::string_view typeLibraryId = "{566F36C8-6E89-4A58-B545-51657EEBF372}";
inline constexpr std::string_view classId = "{86301D94-2509-4464-B0F4-2AE7094CE028}";
inline constexpr std::string_view interfaceId = "{86FC3ABE-27AD-49BF-A05B-BD8ED777A1FA}";        // _BotonQLGrafico
inline constexpr std::string_view eventInterfaceId = "{EC1783B6-4847-46D6-A98E-E2968D3A22ED}";   // __BotonQLGrafico
// RECOMPOSEONRESIZE, CANTLINKINSIDE, INSIDEOUT, ACTIVATEWHENVISIBLE,
// NOUIACTIVATE, SETCLIENTSITEFIRST: never UI-activated, so never focused.
inline constexpr std::uint32_t miscStatus = 0x24191;

enum class MemberKind { Get, Put, PutRef, Method };

struct Member {
  std::string_view name;
  MemberKind kind;
  std::int32_t dispId;
  std::string_view type;
};

inline constexpr std::array<Member, 29> members{{
    {"Fuente", MemberKind::Get, 0x6803000D, "Font"},
    {"Fuente", MemberKind::PutRef, 0x6803000D, "Font"},
    {"ForeColor", MemberKind::Get, 0x6803000C, "OLE_COLOR"},
    {"ForeColor", MemberKind::Put, 0x6803000C, "OLE_COLOR"},
    {"BackColor", MemberKind::Get, 0x6803000B, "OLE_COLOR"},
    {"BackColor", MemberKind::Put, 0x6803000B, "OLE_COLOR"},
    {"NoCap", MemberKind::Get, 0x6803000A, "Boolean"},
    {"NoCap", MemberKind::Put, 0x6803000A, "Boolean"},
    {"Caption", MemberKind::Get, 0x68030009, "String"},
    {"Caption", MemberKind::Put, 0x68030009, "String"},
    {"Border", MemberKind::Get, 0x68030008, "Boolean"},
    {"Border", MemberKind::Put, 0x68030008, "Boolean"},
    {"BorderColor", MemberKind::Get, 0x68030007, "OLE_COLOR"},
    {"BorderColor", MemberKind::Put, 0x68030007, "OLE_COLOR"},
    {"PressEffect", MemberKind::Get, 0x68030006, "Boolean"},
    {"PressEffect", MemberKind::Put, 0x68030006, "Boolean"},
    {"BackColorEff", MemberKind::Get, 0x68030005, "OLE_COLOR"},
    {"BackColorEff", MemberKind::Put, 0x68030005, "OLE_COLOR"},
    {"ForeColorEff", MemberKind::Get, 0x68030004, "OLE_COLOR"},
    {"ForeColorEff", MemberKind::Put, 0x68030004, "OLE_COLOR"},
    {"SimulaClick", MemberKind::Method, 0x6003001C, ""},
    {"Picture", MemberKind::Get, 0x68030003, "Picture"},
    {"Picture", MemberKind::PutRef, 0x68030003, "Picture"},
    {"PicAlign", MemberKind::Get, 0x68030002, "PictureAlignment"},
    {"PicAlign", MemberKind::Put, 0x68030002, "PictureAlignment"},
    {"PicBorder", MemberKind::Get, 0x68030001, "Boolean"},
    {"PicBorder", MemberKind::Put, 0x68030001, "Boolean"},
    {"Enabled", MemberKind::Get, 0x68030000, "Boolean"},
    {"Enabled", MemberKind::Put, 0x68030000, "Boolean"},
}};

struct HelpString {
  std::string_view member;
  std::string_view text;
};

inline constexpr std::array<HelpString, 6> helpStrings{{
    {"PressEffect", "En True habilita las propiedades de BackColorEff y ForeColorEff."},
    {"BackColorEff",
     "Color de fondo del control cuando la propiedad PressEffect = True. Este color se muestra solo en "
     "tiempo de ejecución en el evento MouseDown."},
    {"ForeColorEff",
     "Color de la fuente del control BOTONQL cuando la propiedad PressEffect = True. Este color se "
     "muestra solo en tiempo de ejecución en el evento MouseDown."},
    {"Picture", "Origen de la imagen incrustada en el botón."},
    {"PicAlign", "Alineación de la imagen incrustada."},
    {"PicBorder", "Establece si la imagen debe tener o no un borde."},
}};

// The one event of `__BotonQLGrafico`, without arguments.
inline constexpr std::string_view clickEvent = "Click";
inline constexpr std::int32_t clickDispId = 1;

}  // namespace keybutton
