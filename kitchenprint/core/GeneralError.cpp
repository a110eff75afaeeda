#include "kitchenprint/core/Mensajes.h"

#include "platform/forms/MessageBox.h"

namespace kitchenprint {

std::string textoErrorGeneral(const platform::errors::RunTimeError& error) {
  return "Error " + std::to_string(error.number) + ",(" + error.description + ")";
}

void mostrarError(const platform::errors::RunTimeError& error, std::string_view programa) {
  platform::forms::msgBox(textoErrorGeneral(error), platform::forms::vbOKOnly, programa);
}

}  // namespace kitchenprint
