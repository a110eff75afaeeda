#pragma once
// The analyser of the SCR note recycler's log: unanswered commands, the
// unit's identity, rejected notes, jams, failures, power-ups, bill-path
// openings, missing notes, and six note stocks (initial, recycled, stacked,
// dispensed, final, credited).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "loganalyser/analyser/IAnalizer.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

class SCR : public IAnalizer {
 public:
  SCR() { Inicialitza(); }

  void ParsejaFitxer(const std::string& fitxer) override;
  void PosParseja(ReportList& ctrl) override;
  void PosParsejaLumo(ReportList& ctrl) override;

 private:
  void Inicialitza();
  void LlegeixLogBinari(const FileBytes& b);
  void LlegeixLogText(std::string_view text);
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r);
  void ProcessaIdentitat(const RegistreCR& c, const RegistreCR& r);
  void ProcessaNivell(const RegistreCR& c, const RegistreCR& r);
  void ProcessaFalten(const RegistreCR& r);
  void ProcessaEstat(const RegistreCR& r);
  void countEdge(bool bit, bool& active, int32_t& counter);

  void writeHeader(ReportList& ctrl) const;
  void Errors(ReportList& ctrl, bool simplified) const;
  void writeSections(ReportList& ctrl, bool withCode) const;

  std::string Fitxer;
  std::string Dispositiu, NumSerie, FirmWare, DataBlock;
  int32_t CiclesTotals = 0;

  int16_t TimeOuts = 0;
  int32_t NotesRebutjades = 0, Encallaments = 0, Fallades = 0;
  bool jammed_ = false, failed_ = false, billPathOpen_ = false, poweredUp_ = false;
  std::array<int16_t, 256> ComptaCodis{};
  std::array<int16_t, 8> NotesFalten{};  // types 1 to 7
  int32_t BytesBrossa = 0;
  bool NivellsInicials = true;
  bool CreditComptat = false;

  Denominations NotesInicials, NotesReciclades, NotesApilades, NotesDispensades, NotesActuals, NotesAcreditades;

  RegistreCR command_, response_;
};

}  // namespace logscope
