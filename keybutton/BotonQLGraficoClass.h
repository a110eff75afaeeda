#pragma once
// The keypad button class for late-bound callers: its identity, the members
// of `_BotonQLGrafico` in their fixed order with their dispatch ids, the
// help strings property browsers show, and its event. The library registers
// the class as it loads; CreateObject gives a new button of its own.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/automation/Dispatch.h"

namespace keybutton {

class BotonQLGrafico;

inline constexpr std::string_view progId = "FlatKey.BotonQLGrafico";
inline constexpr std::string_view typeLibraryName = "FlatKey";
inline constexpr std::string_view typeLibraryHelp = "FlatKey";
inline constexpr int typeLibraryMajor = 1, typeLibraryMinor = 0;
inline constexpr std::string_view typeLibraryId = "{566F36C8-6E89-4A58-B545-51657EEBF372}";
inline constexpr std::string_view classId = "{86301D94-2509-4464-B0F4-2AE7094CE028}";
inline constexpr std::string_view interfaceId = "{86FC3ABE-27AD-49BF-A05B-BD8ED777A1FA}";       // _BotonQLGrafico
inline constexpr std::string_view eventInterfaceId = "{EC1783B6-4847-46D6-A98E-E2968D3A22ED}";  // __BotonQLGrafico
// RECOMPOSEONRESIZE, CANTLINKINSIDE, INSIDEOUT, ACTIVATEWHENVISIBLE,
// NOUIACTIVATE, SETCLIENTSITEFIRST: never UI-activated, so never focused.
inline constexpr std::uint32_t miscStatus = 0x24191;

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

// The members, in interface order, and the event.
const platform::automation::TypeInfo& botonQLGraficoTypeInfo();

// The late-bound face of a button a window holds; it must not outlive the
// button (a member called after the button is gone raises an error).
std::shared_ptr<platform::automation::Dispatch> botonQLGraficoObject(BotonQLGrafico& button);

}  // namespace keybutton
