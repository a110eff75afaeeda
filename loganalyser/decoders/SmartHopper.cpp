#include "loganalyser/decoders/SmartHopper.h"

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/decoders/ssp/SspIdentity.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/RecordTime.h"

namespace logscope {

namespace {

const char* NomEvent(int code) {
  switch (code) {
    case 0x83:
      return "Calibration   ";
    case 0xB4:
      return "Smart Emptied ";
    case 0xD2:
      return "Payments      ";
    case 0xD5:
      return "Jammed        ";
    case 0xD8:
      return "Empty Specific";
    case 0xD9:
      return "TimeOut       ";
    case 0xDC:
      return "Incomplete Pay";
    case 0xDE:
      return "Sent 2 CashBox";
    case 0xDF:
      return "Credit coin   ";
    case 0xE6:
      return "Fraud Attempt ";
    case 0xF1:
      return "Reset         ";
    case 0x53:
      return "Coin 2 CashBox";
    default:
      return "UnKnown       ";
  }
}

int64_t Llegeix16(const RegistreCR& r, int k) { return r.dada(k) | r.dada(k + 1) << 8; }
int64_t ValorLE(const RegistreCR& r, int k) { return Llegeix32(r, RegistreCR::kCapcalera + k); }

std::string Clau(int32_t valor) { return std::to_string(valor); }

int32_t Suma(const Monedes& m) {
  int32_t suma = 0;
  for (const Moneda& x : m.items()) Suma32(suma, static_cast<int64_t>(x.Quantitat) * x.valor);
  return suma;
}

int Quantitat(const Monedes& m, const std::string& clau) {
  const Moneda* x = m.Busca(clau);
  return x ? x->Quantitat : 0;
}

}  // namespace

void SmartHopper::Inicialitza() {
  NumSerie.clear();
  FirmWare.clear();
  VersioFirmware.clear();
  DataSet.clear();
  BuildHopper.clear();
  CiclesTotals = 0;
  ComptaRespostes.fill(0);
  ComptaEvents.fill(0);
  ImportEvents.fill(0);
  MonedesDesconegudes = 0;
  MonedesInicials = {};
  MonedesActuals = {};
  MonedesAfegides = {};
  MonedesCaixa = {};
  ImportInicial = ImportReciclador = ImportAfegit = 0;
  IniciPagament = 0;
  TempsPagament = {};
  encallat_ = frau_ = saltaIncompleta_ = pagant_ = DescuadreMostrat = false;
}

void SmartHopper::Compta(int code, int64_t import) {
  Suma16(ComptaEvents[static_cast<size_t>(code)], 1);
  Suma32(ImportEvents[static_cast<size_t>(code)], import);
}

void SmartHopper::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  if (r.Longitud() == 0 || r.dada(0) != 0xF0) {
    // A reply without bytes has no code of its own: it counts at 0.
    Suma16(ComptaRespostes[r.Longitud() == 0 ? 0 : r.dada(0) & 0x0F], 1);
    return;
  }
  switch (c.dada(0)) {
    case 0x05:
      AfegeixSiNoHiEs(FirmWare, TextDades(r, 2, 4));
      break;
    case 0x07:
    case 0x56:
      ProcessaPoll(r);
      break;
    case 0x0C:
      AfegeixSiNoHiEs(NumSerie, NumeroSerie(r));
      break;
    case 0x20:
      AfegeixSiNoHiEs(VersioFirmware, TextDades(r, 1, r.Longitud() - 1));
      break;
    case 0x21:
      AfegeixSiNoHiEs(DataSet, TextDades(r, 1, 8));
      break;
    case 0x30:
      if (c.dada(1) == 0x05 && c.dada(2) == 0x16) AfegeixSiNoHiEs(DataSet, TextDades(r, 1, 8));
      break;
    case 0x22: {
      const int n = r.dada(1);
      for (int i = 0; i < n; ++i) {
        const int k = 2 + 9 * i;
        ActualitzaNivell(Llegeix32(r, RegistreCR::kCapcalera + k + 2), Llegeix16(r, k));
      }
      ComprovaDesviacio(r, "Descuadre corregit");
      break;
    }
    case 0x33:
    case 0x46:
      pagant_ = true;
      IniciPagament = LlegeixTick(c);
      break;
    case 0x44:
      pagant_ = false;
      break;
    case 0x34:
      MonedesFixades(c);
      break;
    case 0x35: {
      const int32_t valor = Llegeix32(c, RegistreCR::kCapcalera + 1);
      ActualitzaNivell(valor, Llegeix16(r, 1));
      if (valor == 200) ComprovaDesviacio(r, "Descuadre arranjat");
      break;
    }
    case 0x4F:
      BuildHopper = std::to_string(r.dada(2));
      break;
    case 0x53:
      MonedesACaixa(r);
      break;
    case 0x58:
      if (CiclesTotals == 0) CiclesTotals = Llegeix32(r, RegistreCR::kCapcalera + r.Longitud() % 4);
      break;
    default:
      break;
  }
}

void SmartHopper::ProcessaPoll(const RegistreCR& r) {
  const int fi = r.Longitud();
  int k = 1;
  while (k < fi) {
    const int code = r.dada(k);
    int dades = 0;
    switch (code) {
      case 0x83:
        dades = 1;
        if (!encallat_) {
          encallat_ = true;
          Compta(code);
        }
        break;
      case 0xB3:
      case 0xD7:
      case 0xDA:
        dades = 8;
        break;
      case 0xB4:
        dades = 8;
        Compta(code, ValorLE(r, k + 2));
        break;
      case 0xD2: {
        dades = 8;
        const int64_t valor = ValorLE(r, k + 2);
        if (valor > 0) Compta(code, valor);
        Pagament(r);
        break;
      }
      case 0xD5:
        dades = 8;
        if (!encallat_) {
          encallat_ = true;
          saltaIncompleta_ = true;
          Compta(code, ValorLE(r, k + 2));
        }
        break;
      case 0xD8: {
        dades = 8;
        const int64_t valor = ValorLE(r, k + 2);
        if (valor > 0) Compta(code, valor);
        break;
      }
      case 0xD9:
        dades = 8;
        Compta(code, pagant_ ? ValorLE(r, k + 2) : 0);
        break;
      case 0xDC: {
        dades = 12;
        if (saltaIncompleta_) {
          saltaIncompleta_ = false;
          break;
        }
        const int64_t pagat = ValorLE(r, k + 2), demanat = ValorLE(r, k + 6);
        if (demanat - pagat > 0) Compta(code, pagat);
        break;
      }
      case 0xDE: {
        dades = 8;
        const int64_t valor = ValorLE(r, k + 2);
        if (valor > 0) Compta(code, valor < 32767 ? valor : 0);
        break;
      }
      case 0xDF: {
        dades = 7;
        const int64_t valor = ValorLE(r, k + 1);
        const std::string clau = Clau(static_cast<int32_t>(valor));
        const Moneda nova{"", static_cast<int32_t>(valor), 0};
        Suma16(MonedesAfegides.Afegeix(clau, nova).Quantitat, 1);
        Suma16(MonedesActuals.Afegeix(clau, nova).Quantitat, 1);
        ImportAfegit = Suma(MonedesAfegides);
        Compta(code, valor);
        break;
      }
      case 0xE6:
        dades = 8;
        if (!frau_) {
          frau_ = true;
          saltaIncompleta_ = true;
          Compta(code, ValorLE(r, k + 2));
        }
        break;
      case 0xF1:
        Compta(code);
        encallat_ = false;
        frau_ = false;
        break;
      default:
        break;
    }
    k += 1 + dades;
  }
}

void SmartHopper::Pagament(const RegistreCR& r) {
  int32_t e = 0;
  Suma32(e, 2 * (static_cast<int64_t>(LlegeixTick(r)) - IniciPagament));
  Suma32(TempsPagament.total, e);
  Suma32(TempsPagament.notes, 1);
  if (e > TempsPagament.maxim) {
    TempsPagament.maxim = e;
    TempsPagament.textMaxim = FormataTemps(r);
  }
  if (TempsPagament.minim == 0 || e < TempsPagament.minim) {
    TempsPagament.minim = e;
    TempsPagament.textMinim = FormataTemps(r);
  }
}

void SmartHopper::ActualitzaNivell(int32_t valor, int64_t nivell) {
  const std::string clau = Clau(valor);
  if (!MonedesInicials.Busca(clau)) {
    Moneda m{"", valor, 0};
    Fixa16(m.Quantitat, nivell);
    Suma32(ImportInicial, Producte32(nivell, valor));
    MonedesInicials.Afegeix(clau, m);
  }
  Fixa16(MonedesActuals.Afegeix(clau, {"", valor, 0}).Quantitat, nivell);
}

void SmartHopper::MonedesFixades(const RegistreCR& c) {
  const int64_t nivell = Llegeix16(c, 1);
  const int32_t valor = Llegeix32(c, RegistreCR::kCapcalera + 3);
  const std::string clau = Clau(valor);
  if (nivell > 0) Suma16(MonedesAfegides.Afegeix(clau, {"", valor, 0}).Quantitat, nivell);
  Moneda& actual = MonedesActuals.Afegeix(clau, {"", valor, 0});
  if (nivell == 0)
    actual.Quantitat = 0;
  else
    Suma16(actual.Quantitat, nivell);
  ImportAfegit = Suma(MonedesAfegides);
  ImportReciclador = Suma(MonedesActuals);
}

void SmartHopper::MonedesACaixa(const RegistreCR& r) {
  const int n = r.dada(1);
  for (int i = 0; i < n; ++i) {
    const int k = 2 + 9 * i;
    const int64_t count = Llegeix16(r, k);
    if (count <= 0) continue;
    const int32_t valor = Llegeix32(r, RegistreCR::kCapcalera + k + 2);
    const std::string clau = Clau(valor);
    Suma16(MonedesCaixa.Afegeix(clau, {"", valor, 0}).Quantitat, count);
    Suma32(ImportEvents[0x53], Producte32(count, valor));
    Suma16(MonedesActuals.Afegeix(clau, {"", valor, 0}).Quantitat, -count);
  }
  const int32_t desconegudes = Llegeix32(r, RegistreCR::kCapcalera + 2 + 9 * n);
  if (desconegudes > 0) Suma32(MonedesDesconegudes, desconegudes);
  Suma16(ComptaEvents[0x53], 1);
}

int64_t SmartHopper::CalculaDesviacio() {
  int64_t reciclador = 0;
  for (const Moneda& m : MonedesActuals.items()) reciclador += static_cast<int64_t>(m.Quantitat) * m.valor;
  const auto& ie = ImportEvents;
  return static_cast<int64_t>(ImportInicial) + ImportAfegit -
         (static_cast<int64_t>(ie[0xD2]) + ie[0x53] + ie[0xD9] + ie[0xD5] + ie[0xDC] + ie[0xE6]) - reciclador;
}

void SmartHopper::ComprovaDesviacio(const RegistreCR& r, const char* textCorregit) {
  if (!entorn_.ModoPro()) return;
  const int64_t d = CalculaDesviacio();
  if (d != 0 && !DescuadreMostrat) {
    DescuadreMostrat = true;
    entorn_.MostraMissatge("Descuadre detectat a \r\n" + FormataTemps(r) + "\r\nDescuadre : " + std::to_string(d));
  } else if (d == 0 && DescuadreMostrat) {
    DescuadreMostrat = false;
    entorn_.MostraMissatge(textCorregit);
  }
}

void SmartHopper::Identitat(LlistaInforme& ctrl) const {
  if (!NumSerie.empty()) EscriuLinia(ctrl, "Serial Number " + NumSerie);
  std::string firmware;
  if (!VersioFirmware.empty())
    firmware = "FirmWare " + VersioFirmware;
  else if (!FirmWare.empty())
    firmware = "FirmWare " + FirmWare;
  if (!DataSet.empty()) firmware += (firmware.empty() ? "" : " ") + std::string("DataSet ") + DataSet;
  if (!firmware.empty()) EscriuLinia(ctrl, firmware);
  if (!BuildHopper.empty()) EscriuLinia(ctrl, "Hardware revision " + BuildHopper);
  if (CiclesTotals > 0) EscriuLinia(ctrl, "Total Coin Cycles " + std::to_string(CiclesTotals));
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
}

void SmartHopper::LlistaMonedes(LlistaInforme& ctrl, const char* titol, const Monedes& monedes, bool totes) {
  EscriuLinia(ctrl, titol);
  for (const Moneda& m : monedes.items())
    if (totes || m.Quantitat > 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 6) + "€");
}

void SmartHopper::MonedesCaixaInforme(LlistaInforme& ctrl) const {
  EscriuLinia(ctrl, "Coins to CashBox...");
  for (const Moneda& m : MonedesCaixa.items())
    EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 6) +
                          "€ = " + FormataImport(static_cast<int64_t>(m.valor) * m.Quantitat, 8) + " €");
  if (MonedesDesconegudes > 0)
    EscriuLinia(ctrl, std::string(1, TAB) + "Unknow coins on cashbox " + std::to_string(MonedesDesconegudes));
}

// The average payout time in hundredths of a second.
std::string SmartHopper::LiniaMitjana() const {
  return std::string(1, TAB) + "Avg" + TAB + secondsField(Mitjana(TempsPagament.total, TempsPagament.notes), 8) + "s";
}

void SmartHopper::PosParseja(LlistaInforme& ctrl) {
  ctrl.Clear();
  Identitat(ctrl);
  EscriuLinia(ctrl, "Errors...");
  for (int i = 0; i < 16; ++i)
    if (ComptaRespostes[static_cast<size_t>(i)] > 0)
      EscriuLinia(
          ctrl, std::string(1, TAB) + FormataNum(ComptaRespostes[static_cast<size_t>(i)], 4) + " (0xF" + Hex(i) + ")");
  if (TimeOuts > 0) EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(TimeOuts, 4) + " (Time Out)");
  EscriuLinia(ctrl, "Events...");
  for (int code = 1; code <= 255; ++code)
    if (ComptaEvents[static_cast<size_t>(code)] > 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(ComptaEvents[static_cast<size_t>(code)], 4) + " " +
                            NomEvent(code) + "(0x" + Hex(code) + ")" +
                            FormataImport(ImportEvents[static_cast<size_t>(code)], 9));
  if (ComptaEvents[0xD2] > 0) {
    EscriuLinia(ctrl, "Payment Times...");
    EscriuLinia(ctrl, LiniaMitjana() + " (" + std::to_string(TempsPagament.notes) + ")");
    EscriuLinia(
        ctrl, std::string(1, TAB) + "Max" + TAB + secondsField(TempsPagament.maxim, 8) + TAB + TempsPagament.textMaxim);
    EscriuLinia(
        ctrl, std::string(1, TAB) + "Min" + TAB + secondsField(TempsPagament.minim, 8) + TAB + TempsPagament.textMinim);
  }
  LlistaMonedes(ctrl, "Initial Coins...", MonedesInicials, false);
  LlistaMonedes(ctrl, "Final Coins...", MonedesActuals, false);
  LlistaMonedes(ctrl, "Added Coins...", MonedesAfegides, false);
  EscriuLinia(ctrl, "Dispensed Coins...");
  for (const Moneda& m : MonedesActuals.items()) {
    const std::string clau = Clau(m.valor);
    const int dispensades = Quantitat(MonedesInicials, clau) + Quantitat(MonedesAfegides, clau) - m.Quantitat -
                            Quantitat(MonedesCaixa, clau);
    if (dispensades > 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(dispensades, 4) + FormataImport(m.valor, 6) + "€");
  }
  MonedesCaixaInforme(ctrl);
  EscriuLinia(ctrl, std::string(1, TAB) + "Deviation " + FormataImport(CalculaDesviacio(), 9));
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes  " + std::to_string(BytesBrossa));
}

void SmartHopper::PosParsejaLumo(LlistaInforme& ctrl) {
  Identitat(ctrl);
  EscriuLinia(ctrl, "Messages...");
  if (TimeOuts > 0)
    EscriuMissatge(ctrl, TimeOuts, 4, " comunication fails.",
                   {"It can happen when software is running and Tillwarden is powered off."});
  EscriuLinia(ctrl, "Events...");
  if (ComptaEvents[0xD5] > 0)
    EscriuMissatge(ctrl, ComptaEvents[0xD5], 4, " Jammed.",
                   {"Coins recicler jammed.", "Try power off/on. Sometimes the unit recovers by itself.",
                    "Remove the unit and unjam it."});
  if (ComptaEvents[0xD9] > 0)
    EscriuMissatge(ctrl, ComptaEvents[0xD9], 4, " TimeOut.",
                   {"Fail to found coins.", "Usually it is caused by an unbalanced coins level. Balance them",
                    "It can be a sensor malfunction. Call support if the problem persists."});
  if (ComptaEvents[0xDC] > 0)
    EscriuMissatge(
        ctrl, ComptaEvents[0xDC], 4, " Incomplete payout.",
        {"The payment has finished unsuccesfully.", "Usually Tillwarden recovers by itself and pays the missed amount.",
         "If the problem persists, call support."});
  if (ComptaEvents[0xE6] > 0)
    EscriuMissatge(ctrl, ComptaEvents[0xE6], 4, " Fraud attempt.",
                   {"The device has detected a fraud attempt.",
                    "Usually it is a coin or a little dust covering a light sensor located at the exit door.",
                    "If the problem persists, call support."});
  if (ComptaEvents[0x83] > 0)
    EscriuMissatge(ctrl, ComptaEvents[0x83], 4, " Calibration Fail.",
                   {"The device has detected a Calibration Fail.",
                    "Usually it is a coin or a little dust covering a light sensor located at the exit door.",
                    "If the problem persists, call support."});
  if (ComptaEvents[0xD2] > 0) {
    EscriuLinia(ctrl, "Payment Times...");
    EscriuLinia(ctrl, std::string(1, TAB) + "Number of payments: " + std::to_string(TempsPagament.notes));
    EscriuLinia(ctrl, LiniaMitjana());
  }
  LlistaMonedes(ctrl, "Initial Coins...", MonedesInicials, true);
  LlistaMonedes(ctrl, "Final Coins...", MonedesActuals, true);
  MonedesCaixaInforme(ctrl);
}

}  // namespace logscope
