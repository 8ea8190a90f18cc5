#pragma once
// The núcleo parameters as the screens read them: named, typed settings kept
// per núcleo on the server (edited by TfrmNucleoParametroCadastro). Every reader
// goes through this one accessor, which asks the server once per call
// (GetParametro for texts, GetParametroFloat for numbers) for the núcleo chosen
// at login unless another is given.
//
//   const int conta = ParametroNucleo::Codigo(ParametroNucleo::CCOPADRAO);
//   if (ParametroNucleo::Ligado(ParametroNucleo::TRIAGEM_AUTO)) ...
#include <QString>

namespace qv::remote {
class TDBXConnection;
}

class ParametroNucleo {
public:
    // The parameter names (the help keywords of the dialog's controls).
    static constexpr const char* CCOPADRAO = "CCOPADRAO";
    static constexpr const char* CCUPADRAO = "CCUPADRAO";
    static constexpr const char* CATPADRAO = "CATPADRAO";
    static constexpr const char* CPAPADRAO = "CPAPADRAO";
    static constexpr const char* RPSSERIEPADRAO = "RPSSERIEPADRAO";
    static constexpr const char* RPSSERVICOPADRAO = "RPSSERVICOPADRAO";
    static constexpr const char* RPSDESCRICAOPADRAO = "RPSDESCRICAOPADRAO";
    static constexpr const char* CCOPADRAOBALCAO = "CCOPADRAOBALCAO";
    static constexpr const char* CCUPADRAOBALCAO = "CCUPADRAOBALCAO";
    static constexpr const char* CATPADRAOBALCAO = "CATPADRAOBALCAO";
    static constexpr const char* CPAPADRAOBALCAO = "CPAPADRAOBALCAO";
    static constexpr const char* ASO_PAG_IMP = "ASO_PAG_IMP";
    static constexpr const char* ASO_IMP_FICHA = "ASO_IMP_FICHA";
    static constexpr const char* TRIAGEM_AUTO = "TRIAGEM_AUTO";
    // The tax rates and their retentions (the finance defaults of the núcleo).
    static constexpr const char* ALIQ_INSS = "ALIQ_INSS";
    static constexpr const char* RETEM_INSS = "RETEM_INSS";
    static constexpr const char* ALIQ_CSSL = "ALIQ_CSSL";
    static constexpr const char* RETEM_CSSL = "RETEM_CSSL";
    static constexpr const char* ALIQ_COFINS = "ALIQ_COFINS";
    static constexpr const char* RETEM_COFINS = "RETEM_COFINS";
    static constexpr const char* ALIQ_PIS = "ALIQ_PIS";
    static constexpr const char* RETEM_PIS = "RETEM_PIS";
    static constexpr const char* ALIQ_IRRF = "ALIQ_IRRF";
    static constexpr const char* RETEM_IRRF = "RETEM_IRRF";
    static constexpr const char* RETEM_ISS = "RETEM_ISS";

    // The value as text ("" when missing).
    static QString Texto(const QString& nome, int nucleo = -1);
    // The value as a number (0 when missing or not a number).
    static double Numero(const QString& nome, int nucleo = -1);
    // A code kept as a number (the finance lists' keys): the number truncated.
    static int Codigo(const QString& nome, int nucleo = -1);
    // A check box: on when the text reads as the integer 1.
    static bool Ligado(const QString& nome, int nucleo = -1);
    // The ASO pages to print: the text, "1,2" when empty.
    static QString PaginasASO(int nucleo = -1);

    // The connection the calls use (tests); nullptr: the main data module's.
    static void DefineConexao(qv::remote::TDBXConnection* conexao);
};
