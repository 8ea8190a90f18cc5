#pragma once
// The copy of the program's event model into the eSocial component's events,
// field by field, with the rules of each event: launch modes, dates as the
// layout writes them, codes read as numbers, states as the component's state
// list (an empty or unknown one stays empty, so that the schema check names
// it), and the S-2240 factor rules (description, evaluation, tolerance limit,
// the yes/no fields, the responsible's organ, the activity cut at 999
// characters).
#include "esocial/componente/tabelas.h"

#include <QString>

namespace qv::esocial {
class TEvtTabAmbiente;
class TEvtCAT;
class TevtMonit;
class TEvtAfastTemp;
class TEvtExpRisco;
} // namespace qv::esocial

namespace qv::esocial::modelo {
struct TevtTabAmbiente;
struct TevtCat;
struct TevtMonit;
struct TevtAfastTemp;
struct TevtExpRisco;

// The two-letter state as the component's state; an empty or unknown text is
// the member written as an empty text.
qv::esocial::tpuf EstadoDaSigla(const QString& uf);
// A text read as an integer; 0 when it is not one.
int TextoParaInteiro(const QString& texto);

void CopiaS1060(const TevtTabAmbiente& de, qv::esocial::TEvtTabAmbiente& para);
void CopiaS2210(const TevtCat& de, qv::esocial::TEvtCAT& para);
void CopiaS2220(const TevtMonit& de, qv::esocial::TevtMonit& para);
// `indice`: the model item's place in its collection, the event's Id.
void CopiaS2230(const TevtAfastTemp& de, int indice, qv::esocial::TEvtAfastTemp& para);
void CopiaS2240(const TevtExpRisco& de, int indice, qv::esocial::TEvtExpRisco& para);

} // namespace qv::esocial::modelo
