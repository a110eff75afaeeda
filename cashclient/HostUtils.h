#pragma once
// Before connecting, the client decides whether the controller service runs
// on this PC, whether something listens on its port, and where the service
// program lies if it has to be started.
#include <cstdint>
#include <filesystem>
#include <string>

namespace tw {

// The Windows system folder, C:\Windows\System32 of the drive map; empty
// when the drive map has none.
std::filesystem::path DirSistema();

std::string NomOrdinador();

// True when the address names this PC: it starts with "127.", it is this
// computer's name or "LOCALHOST" (in any case), or it is one of the
// addresses of the PC's interfaces (exactly as written).
bool EsHostLocal(const std::string& address);

// True when a local TCP socket listens on the port, on any address.
bool PortEscoltant(std::int32_t port);

// The service folder registered as ConfigPath under
// HKLM\Software\Tillwarden; empty when none is registered or the folder is gone.
std::filesystem::path RutaServei();

// The controller service program: in the registered folder, else in the
// system folder; empty when neither holds it.
std::filesystem::path serviceProgram();

}  // namespace tw
