#include "loganalyser/decoders/SmartPayout.h"

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/decoders/ssp/SspReport.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/RecordTime.h"

namespace logscope {

namespace {

constexpr int kEnablePayout = 0x5C;
constexpr int kNotesCBVal0 = 176;

const char* NomEvent(int code) {
  switch (code) {
    case 92:
      return "Enable Payout ";
    case 131:
      return "Calibration   ";
    case 176:
      return "Notes CB Val 0";
    case 177:
      return "Error Payout  ";
    case 180:
      return "Smart Emptied ";
    case 201:
      return "Note 2 CashBox";
    case 202:
    case 226:
      return "Note 2 CB RST ";
    case 203:
      return "Note 2 P PwrON";
    case 210:
      return "Payments      ";
    case 213:
      return "Jammed        ";
    case 216:
      return "Empty Specific";
    case 217:
      return "TimeOut       ";
    case 219:
      return "Note 2 Payout ";
    case 220:
      return "Incomplete Pay";
    case 225:
      return "Note bezel RST";
    case 227:
      return "CashBox Rem.  ";
    case 228:
      return "CashBox Repla.";
    case 230:
      return "Fraud Attempt ";
    case 231:
      return "CashBox Full  ";
    case 233:
      return "Unsafe jam    ";
    case 235:
      return "Stacked       ";
    case 236:
      return "Rejected      ";
    case 238:
      return "Credit        ";
    case 241:
      return "Reset         ";
    default:
      return "UnKnown       ";
  }
}

// 16-bit little-endian at message byte k.
int64_t Llegeix16(const RegistreCR& r, int k) { return r.dada(k) | r.dada(k + 1) << 8; }
// 24-bit big-endian at message byte k.
int64_t Llegeix24BE(const RegistreCR& r, int k) { return r.dada(k) << 16 | r.dada(k + 1) << 8 | r.dada(k + 2); }
int64_t ValorLE(const RegistreCR& r, int k) { return Llegeix32(r, RegistreCR::kCapcalera + k); }

}  // namespace

// A run of time-outs past the top of the count still lets the reading go on.
SmartPayout::SmartPayout(EntornAnalisi& entorn) : DecodificadorSSP(true), entorn_(entorn) {
  DetallTemps = entorn_.LlegirRegistre("Tillwarden", "LogDetailFile", "N") == "S";
  Inicialitza();
}

void SmartPayout::Inicialitza() {
  Identitat = {};
  ComptaRespostes.fill(0);
  Rebuigs = {};
  ComptaEvents.fill(0);
  ImportEvents.fill(0);
  CreditsDespresRebuig = 0;
  rebuigPendent_ = false;
  for (int i = 0; i < 25; ++i) {
    ValorCanal[static_cast<size_t>(i)] = i;
    MonedaCanal[static_cast<size_t>(i)] = "CANAL";
  }
  CanalsConeguts = false;
  NotesInicials = {};
  NotesInserides = {};
  NotesActuals = {};
  NotesCaixa = {};
  ImportInicial = 0;
  ultimValor_ = 0;
  ultimCC_.clear();
  IniciLectura = 0;
  TempsReciclador = {};
  TempsCaixa = {};
  TempsCaixa.textMaxim = "0";
  TempsPagament = {};
  TempsPagament.textMaxim = "0";
  IniciPagament = 0;
  bitllo_ = false;
  encallat_ = saltaIncompleta_ = caixaTreta_ = DescuadreMostrat = false;
}

void SmartPayout::Compta(int code) { Suma16(ComptaEvents[static_cast<size_t>(code)], 1); }

int SmartPayout::canal(int channel) const {
  if (channel > 24) throw ErrorLectura("channel out of range");
  return channel;
}

void SmartPayout::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  try {
    if (r.Longitud() >= 1 && r.dada(0) == 0xF0) {
      ProcessaComanda(c, r);
    } else {
      // A response without bytes has no code of its own: it counts at 0.
      const int index = r.Longitud() == 0 ? 0 : r.dada(0) & 0x0F;
      Suma16(ComptaRespostes[static_cast<size_t>(index)], 1);
    }
  } catch (const ErrorLectura&) {
    // The rest of this pair is abandoned; the reading goes on.
  }
}

void SmartPayout::ProcessaComanda(const RegistreCR& c, const RegistreCR& r) {
  switch (c.dada(0)) {
    case 0x07:
    case 0x56:
      ProcessaPoll(r);
      break;
    case 0x05:
      ProcessaSetup(r);
      break;
    case 0x22:
      ProcessaNivells(r);
      break;
    case 0x35:
      ProcessaNivell(c, r);
      break;
    case 0x17:
      Rebuigs.Anota(r);
      break;
    case kEnablePayout:
      Compta(92);
      break;
    case 0x4F:
      Identitat.Builds(r);
      break;
    case 0x0C:
      Identitat.Serie(c, r);
      break;
    case 0x33:
    case 0x46:
      IniciPagament = LlegeixTick(r);
      break;
    case 0x58:
      // The first answer stands: later ones in the same log are not read.
      if (Identitat.CiclesTotals == 0) Identitat.CiclesTotals = IdentitatSSP::Cicles(r);
      break;
    case 0x21:
      Identitat.DataSet = TextDades(r, 1, 8);
      break;
    case 0x30:
      if (c.dada(1) == 0x05 && c.dada(2) == 0x16) Identitat.DataSet = TextDades(r, 1, 8);
      break;
    default:
      break;
  }
}

void SmartPayout::ProcessaSetup(const RegistreCR& r) {
  const std::string firmware = TextDades(r, 2, 4);
  if (!CanalsConeguts) {
    const int n = r.dada(12);
    const int64_t multiplicador = Llegeix24BE(r, 13 + 2 * n);
    const int versio = r.dada(16 + 2 * n);
    for (int i = 1; i <= n; ++i) {
      const size_t ch = static_cast<size_t>(canal(i));
      if (versio == 4) {
        ValorCanal[ch] = Producte32(Producte32(multiplicador, r.dada(12 + i)), Llegeix24BE(r, 9));
        MonedaCanal[ch] = TextDades(r, 6, 3);
      } else {
        MonedaCanal[ch] = TextDades(r, 17 + 2 * n + 3 * (i - 1), 3);
        ValorCanal[ch] = Producte32(multiplicador, ValorLE(r, 17 + 5 * n + 4 * (i - 1)));
      }
    }
    Identitat.FirmWare = firmware;
    ReassignaCanals();
    return;
  }
  Identitat.FirmWare = firmware;
}

void SmartPayout::ProcessaPoll(const RegistreCR& r) {
  bool dispensant = false, bitllo = false;
  const int fi = r.Longitud();
  int k = 0;
  auto sumaValors = [&](int64_t& s) {
    const int n = r.dada(k + 1);
    s = 0;
    for (int i = 0; i < n; ++i) s += ValorLE(r, k + 2 + 7 * i);
    return 1 + 7 * n;
  };
  while (k < fi) {
    const int code = r.dada(k);
    int dades = 0;
    switch (code) {
      case 0x83:
        Compta(code);
        dades = 1;
        break;
      case 0xB0:
        dades = 7;
        break;
      case 0xB1:
        Compta(code);
        Suma32(ImportEvents[code], ValorLE(r, k + 2));
        dades = 9;
        break;
      case 0xB3:
        dades = 1 + 7 * r.dada(k + 1);
        break;
      case 0xB4: {
        dades = 1 + 7 * r.dada(k + 1);
        int64_t recicladors = 0;
        for (const Moneda& m : NotesActuals.items()) recicladors += static_cast<int64_t>(m.Quantitat) * m.valor;
        Compta(code);
        Suma32(ImportEvents[code], recicladors);
        for (Moneda& m : NotesActuals.items()) m.Quantitat = 0;
        break;
      }
      case 0xC9: {
        dades = 7;
        const int64_t valor = ValorLE(r, k + 1);
        if (valor <= 0) {
          Compta(kNotesCBVal0);
        } else {
          Compta(code);
          Suma32(ImportEvents[code], valor);
          const std::string cc = TextDades(r, k + 5, 3);
          Suma16(NotesCaixa.Afegeix(ClauNota(cc, static_cast<int32_t>(valor)), {cc, static_cast<int32_t>(valor), 0})
                     .Quantitat,
                 1);
        }
        break;
      }
      case 0xCA: {
        dades = 7;
        const int64_t valor = ValorLE(r, k + 1);
        if (valor > 0) {
          Compta(code);
          Suma32(ImportEvents[code], valor);
        }
        break;
      }
      case 0xCB:
        dades = 7;
        Compta(code);
        Suma32(ImportEvents[code], ValorLE(r, k + 1));
        break;
      case 0xCE:
        dades = 7;
        bitllo = true;
        break;
      case 0xD2:
      case 0xD8:
      case 0xD9: {
        int64_t s = 0;
        dades = sumaValors(s);
        if (s > 0) {
          Compta(code);
          Suma32(ImportEvents[code], s);
        }
        break;
      }
      case 0xD5:
        dades = 1 + 7 * r.dada(k + 1);
        Encallament(r, k);
        break;
      case 0xD7:
        dades = 1 + 7 * r.dada(k + 1);
        break;
      case 0xDA:
        dades = 1 + 7 * r.dada(k + 1);
        dispensant = true;
        break;
      case 0xDB:
        NotaAcceptada(r, true);
        break;
      case 0xDC:
        dades = 12;
        if (saltaIncompleta_) {
          saltaIncompleta_ = false;
        } else {
          Compta(code);
          Suma32(ImportEvents[code], ValorLE(r, k + 2));
        }
        break;
      case 0xE1:
      case 0xE2:
        dades = 1;
        Compta(code);
        Suma32(ImportEvents[code], ValorCanal[static_cast<size_t>(canal(r.dada(k + 1)))]);
        break;
      case 0xE3:
        if (!caixaTreta_) {
          Compta(code);
          caixaTreta_ = true;
        }
        break;
      case 0xE4:
        Compta(code);
        caixaTreta_ = false;
        break;
      case 0xE6:
      case 0xEE: {
        dades = 1;
        const size_t ch = static_cast<size_t>(canal(r.dada(k + 1)));
        Compta(code);
        ultimValor_ = ValorCanal[ch];
        ultimCC_ = MonedaCanal[ch];
        Suma32(ImportEvents[code], ultimValor_);
        if (code == 0xEE && rebuigPendent_) {
          rebuigPendent_ = false;
          Suma32(CreditsDespresRebuig, 1);
        }
        break;
      }
      case 0xE7:
      case 0xE9:
        Compta(code);
        break;
      case 0xEB:
        NotaAcceptada(r, false);
        break;
      case 0xEC:
        Compta(code);
        rebuigPendent_ = true;
        IniciLectura = 0;
        break;
      case 0xEF:
        dades = 1;
        canal(r.dada(k + 1));
        if (IniciLectura == 0) IniciLectura = LlegeixTick(r);
        break;
      case 0xF1:
        Compta(code);
        encallat_ = false;
        caixaTreta_ = false;
        IniciLectura = 0;
        break;
      default:
        break;
    }
    k += 1 + dades;
  }
  if (dispensant) {
    if (bitllo && !bitllo_) {
      int32_t e = 0;
      Suma32(e, static_cast<int64_t>(LlegeixTick(r)) - IniciPagament);
      if (DetallTemps) entorn_.AfegeixTemps("P", e);
      Suma32(TempsPagament.notes, 1);
      Suma32(TempsPagament.total, e);
      if (e > TempsPagament.maxim) {
        TempsPagament.maxim = e;
        TempsPagament.textMaxim = FormataTemps(r);
      }
    } else if (!bitllo && bitllo_) {
      IniciPagament = LlegeixTick(r);
    }
  }
  bitllo_ = bitllo;
}

void SmartPayout::NotaAcceptada(const RegistreCR& r, bool reciclador) {
  const int code = reciclador ? 0xDB : 0xEB;
  Compta(code);
  Suma32(ImportEvents[static_cast<size_t>(code)], ultimValor_);
  const std::string clau = ClauNota(ultimCC_, ultimValor_);
  const Moneda nova{ultimCC_, ultimValor_, 0};
  if (reciclador) {
    Suma16(NotesInserides.Afegeix(clau, nova).Quantitat, 1);
    Suma16(NotesActuals.Afegeix(clau, nova).Quantitat, 1);
  } else {
    Suma16(NotesCaixa.Afegeix(clau, nova).Quantitat, 1);
  }
  int32_t e = 0;
  Suma32(e, static_cast<int64_t>(LlegeixTick(r)) - IniciLectura);
  Temps& t = reciclador ? TempsReciclador : TempsCaixa;
  if (t.notes == 32767) throw ErrorLectura("16-bit count overflow");
  ++t.notes;
  Suma32(t.total, e);
  if (DetallTemps) entorn_.AfegeixTemps(reciclador ? "R" : "CB", e);
  if (e > t.maxim) {
    t.maxim = e;
    if (reciclador) {
      int16_t enReciclador = 0;
      for (const Moneda& m : NotesActuals.items()) Suma16(enReciclador, m.Quantitat);
      t.notesAlMaxim = enReciclador;
    }
    t.textMaxim = FormataTemps(r);
  }
  IniciLectura = 0;
}

void SmartPayout::Encallament(const RegistreCR& r, int k) {
  if (encallat_) return;
  encallat_ = true;
  saltaIncompleta_ = true;
  const int n = r.dada(k + 1);
  int64_t suma = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t valor = ValorLE(r, k + 2 + 7 * i);
    if (valor > 0) {
      if (Moneda* m = NotesActuals.Busca(ClauNota(TextDades(r, k + 6 + 7 * i, 3), static_cast<int32_t>(valor))))
        Suma16(m->Quantitat, -1);
    }
    suma += valor;
  }
  Compta(0xD5);
  Suma32(ImportEvents[0xD5], suma);
}

void SmartPayout::ActualitzaNivell(const std::string& cc, int32_t valor, int64_t nivell) {
  const std::string clau = ClauNota(cc, valor);
  if (!NotesInicials.Busca(clau)) {
    Moneda m{cc, valor, 0};
    Fixa16(m.Quantitat, nivell);
    Suma32(ImportInicial, Producte32(nivell, valor));
    NotesInicials.Afegeix(clau, m);
  }
  Fixa16(NotesActuals.Afegeix(clau, {cc, valor, 0}).Quantitat, nivell);
}

void SmartPayout::ProcessaNivells(const RegistreCR& r) {
  const bool coneguts = CanalsConeguts;
  const int n = r.dada(1);
  for (int i = 1; i <= n; ++i) {
    const int k = 2 + 9 * (i - 1);
    const int64_t nivell = Llegeix16(r, k);
    const int32_t valor = Llegeix32(r, RegistreCR::kCapcalera + k + 2);
    const std::string cc = TextDades(r, k + 6, 3);
    if (!coneguts) {
      const size_t ch = static_cast<size_t>(canal(i));
      ValorCanal[ch] = valor;
      MonedaCanal[ch] = cc;
    }
    ActualitzaNivell(cc, valor, nivell);
  }
  if (!coneguts) ReassignaCanals();
  ComprovaDesviacio(r, true);
}

void SmartPayout::ProcessaNivell(const RegistreCR& c, const RegistreCR& r) {
  const int32_t valor = Llegeix32(c, RegistreCR::kCapcalera + 1);
  ActualitzaNivell(TextDades(c, 5, 3), valor, Llegeix16(r, 1));
  if (valor == 50000) ComprovaDesviacio(r, false);
}

void SmartPayout::ReassignaCanals() {
  for (int i = 1; i <= 24; ++i) {
    const std::string provisional = ClauNota("CANAL", i);
    const std::string real = ClauNota(MonedaCanal[static_cast<size_t>(i)], ValorCanal[static_cast<size_t>(i)]);
    // A channel the device did not fill keeps its provisional key: nothing to move.
    if (real == provisional) continue;
    for (Monedes* stock : {&NotesInserides, &NotesActuals}) {
      const Moneda* p = stock->Busca(provisional);
      if (!p) continue;
      const int16_t q = p->Quantitat;
      Suma16(
          stock->Afegeix(real, {MonedaCanal[static_cast<size_t>(i)], ValorCanal[static_cast<size_t>(i)], 0}).Quantitat,
          q);
      if (stock == &NotesInserides)
        ImportEvents[0xEE] =
            static_cast<int32_t>(static_cast<int64_t>(ImportEvents[0xEE]) - static_cast<int64_t>(i) * q +
                                 static_cast<int64_t>(ValorCanal[static_cast<size_t>(i)]) * q);
      stock->Elimina(provisional);
    }
  }
  CanalsConeguts = true;
}

int64_t SmartPayout::CalculaDesviacio() {
  int64_t reciclador = 0;
  for (const Moneda& m : NotesActuals.items()) reciclador += static_cast<int64_t>(m.Quantitat) * m.valor;
  const auto& ie = ImportEvents;
  return static_cast<int64_t>(ImportInicial) + ie[0xEE] + ie[0xE6] - ie[0xEB] - ie[0xC9] - ie[0xD2] - ie[0xB1] -
         ie[0xDC] - reciclador;
}

void SmartPayout::ComprovaDesviacio(const RegistreCR& r, bool totsElsNivells) {
  const int64_t d = CalculaDesviacio();
  if (!entorn_.ModoPro()) return;
  if (d != 0 && !DescuadreMostrat) {
    DescuadreMostrat = true;
    if (!totsElsNivells) entorn_.ObreEditor(Fitxer);
    entorn_.MostraMissatge("Descuadre detectat a \n" + FormataTemps(r) + "\nDescuadre : " + std::to_string(d));
  } else if (d == 0 && DescuadreMostrat) {
    DescuadreMostrat = false;
    if (totsElsNivells) entorn_.MostraMissatge("Descuadre corregit");
  }
}

void SmartPayout::Temporitzacio(LlistaInforme& ctrl, const char* titol, const Temps& t, bool ambNotes) const {
  if (t.notes == 0) return;
  EscriuLinia(ctrl, titol);
  EscriuLinia(ctrl, std::string(1, TAB) + "Avg" + TAB + secondsField(Mitjana(t.total, t.notes), 8) + "s (" +
                        std::to_string(t.notes) + ")");
  EscriuLinia(ctrl, std::string(1, TAB) + "Max" + TAB + secondsField(t.maxim, 8));
  if (ambNotes) EscriuLinia(ctrl, std::string(2, TAB) + "Notes in recycler: " + std::to_string(t.notesAlMaxim));
  EscriuLinia(ctrl, std::string(2, TAB) + "Time: " + t.textMaxim);
}

void SmartPayout::Notes(LlistaInforme& ctrl, const char* titol, const Monedes& notes, int ampla, bool ambCodi) {
  EscriuLinia(ctrl, titol);
  for (const Moneda& m : notes.items()) {
    if (m.Quantitat == 0) continue;
    EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, ampla) +
                          (ambCodi ? " " + m.CC : std::string("€")));
  }
}

void SmartPayout::PosParseja(LlistaInforme& ctrl) {
  ctrl.Clear();
  Identitat.Informe(ctrl, "NV200");
  EscriuLinia(ctrl, "Errors...");
  if (TimeOuts > 0) EscriuLinia(ctrl, std::string(1, TAB) + "TimeOuts " + FormataNum(TimeOuts, 4));
  Rebuigs.Informe(ctrl, 4);
  for (int i = 0; i < 16; ++i)
    if (ComptaRespostes[static_cast<size_t>(i)] > 0)
      EscriuLinia(
          ctrl, std::string(1, TAB) + FormataNum(ComptaRespostes[static_cast<size_t>(i)], 4) + " (0xF" + Hex(i) + ")");
  EscriuEvents(ctrl, ComptaEvents, ImportEvents, NomEvent, {4, 10}, CreditsDespresRebuig);
  Temporitzacio(ctrl, "Accept to recycler Times...", TempsReciclador, true);
  Temporitzacio(ctrl, "Accept to CashBox Times...", TempsCaixa, false);
  Temporitzacio(ctrl, "Pay note Times...", TempsPagament, false);
  Notes(ctrl, "Initial Notes...", NotesInicials, 10, true);
  Notes(ctrl, "Final Notes...", NotesActuals, 10, true);
  Notes(ctrl, "Inserted Notes...", NotesInserides, 10, true);
  Notes(ctrl, "Notes in CashBox...", NotesCaixa, 10, true);
  EscriuLinia(ctrl, " ");
  EscriuLinia(ctrl, std::string(1, TAB) + "Deviation " + FormataImport(CalculaDesviacio(), 9));
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes " + std::to_string(BytesBrossa));
}

void SmartPayout::PosParsejaLumo(LlistaInforme& ctrl) {
  Identitat.Informe(ctrl, "NV200");
  EscriuLinia(ctrl, "Messages...");
  if (TimeOuts > 0)
    EscriuMissatge(ctrl, TimeOuts, 4, " comunication fails.",
                   {"It can happen when software is running and Tillwarden is powered off."});
  ConsellRebuigs(ctrl, Rebuigs.HiHa, CreditsDespresRebuig, ComptaEvents[0xEE], 10);
  EscriuLinia(ctrl, "Events...");
  ConsellsEncallaments(ctrl, ComptaEvents);
  if (ComptaEvents[0xDC] > 0)
    EscriuMissatge(
        ctrl, ComptaEvents[0xDC], 4, " Incomplete payout.",
        {"The payment has finished unsuccesfully.", "Usually Tillwarden recovers by itself and pays the missed amount.",
         "If the problem persists call support."});
  if (ComptaEvents[0xE6] > 0)
    EscriuMissatge(
        ctrl, ComptaEvents[0xE6], 4, " Fraud attempt.",
        {"The device has detected a fraud attempt.", "Usually it is just a note that takes to long to reach recycler.",
         "If the problem persists call support."});
  if (TempsReciclador.notes > 0) {
    EscriuLinia(ctrl, "Acceptation time to recycler...");
    EscriuLinia(ctrl, std::string(1, TAB) + "Total notes to recycler: " + std::to_string(TempsReciclador.notes));
    EscriuLinia(ctrl, std::string(1, TAB) + "Avg" + TAB +
                          secondsField(Mitjana(TempsReciclador.total, TempsReciclador.notes), 8) + "s");
  }
  if (TempsCaixa.notes > 0) {
    EscriuLinia(ctrl, "Acceptation time to CashBox...");
    EscriuLinia(ctrl, std::string(1, TAB) + "Total notes to cashbox: " + std::to_string(TempsCaixa.notes));
    EscriuLinia(ctrl,
                std::string(1, TAB) + "Avg" + TAB + secondsField(Mitjana(TempsCaixa.total, TempsCaixa.notes), 8) + "s");
  }
  Temporitzacio(ctrl, "Pay note Times...", TempsPagament, false);
  Notes(ctrl, "Initial Notes...", NotesInicials, 8, false);
  Notes(ctrl, "Inserted Notes...", NotesInserides, 8, false);
  Notes(ctrl, "Final Notes...", NotesActuals, 8, false);
  Notes(ctrl, "Notes in CashBox...", NotesCaixa, 8, false);
}

}  // namespace logscope
