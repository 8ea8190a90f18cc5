#pragma once
// What the medicine subsystem (medicine/) offers by name to the registry and
// others that do not link it, as typed contracts (core/contratos/contrato.h).
#include "core/contratos/contrato.h"

#include <QDate>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace qv::contratos::medicina {

// The exam search: the chosen exam's code and trade name.
struct PesquisaExame {
    static QString Rotina() { return QStringLiteral("PesquisaExame"); }
    int EXACODIGO = 0;
    QString EXANOMECOMERCIAL;
    static constexpr auto Entradas() { return std::tuple{}; }
    static constexpr auto Saidas()
    {
        return std::tuple{
            Chave("EXACODIGO", &PesquisaExame::EXACODIGO), Chave("EXANOMECOMERCIAL", &PesquisaExame::EXANOMECOMERCIAL)};
    }
};

// One exam of the catalogue handed between screens: code, commercial name and
// attendance kind (1 Acuidade, 2 Audiométrico, 3 ASO/Ficha Clínica, 4 Padrão,
// 5 Avaliação Clínica, 6 Avaliação Psicológica, 7 Dinamométrico; 0 unknown).
struct TExame {
    int ExaCodigo = 0;
    QString ExaNomeComercial;
    int ExaAteTipo = 0;
    TExame() = default;
    TExame(int pExaCodigo, QString pExaNomeComercial, int pExaAteTipo)
        : ExaCodigo(pExaCodigo), ExaNomeComercial(std::move(pExaNomeComercial)), ExaAteTipo(pExaAteTipo)
    {
    }
    // The keys of the map form (the search's EXAMES list), written once here.
    static constexpr QLatin1String EXACODIGO{"EXACODIGO"};
    static constexpr QLatin1String EXANOMECOMERCIAL{"EXANOMECOMERCIAL"};
    static constexpr QLatin1String EXAATETIPO{"EXAATETIPO"};
    QVariantMap ParaMapa() const
    {
        return {{EXACODIGO, ExaCodigo}, {EXANOMECOMERCIAL, ExaNomeComercial}, {EXAATETIPO, ExaAteTipo}};
    }
    static TExame DeMapa(const QVariantMap& m)
    {
        return TExame(m.value(EXACODIGO).toInt(), m.value(EXANOMECOMERCIAL).toString(), m.value(EXAATETIPO).toInt());
    }
};

// The several-exam search (TfrmPesqExame.PesquisarExame): with SELECAOMULTIPLA
// more than one exam may be ticked; EXAMES gives the chosen ones, each a map with
// EXACODIGO, EXANOMECOMERCIAL and EXAATETIPO.
struct PesquisarExame {
    static QString Rotina() { return QStringLiteral("TfrmPesqExame.PesquisarExame"); }
    bool SELECAOMULTIPLA = true;
    QVariantList EXAMES;
    static constexpr auto Entradas() { return std::tuple{Chave("SELECAOMULTIPLA", &PesquisarExame::SELECAOMULTIPLA)}; }
    static constexpr auto Saidas() { return std::tuple{Chave("EXAMES", &PesquisarExame::EXAMES)}; }
};

// The external-attendance dialog over the company module's cdsAtendimentoExterno,
// which it applies itself: the company, the dates it proposes and whether the
// current row is edited (EDICAO) or a new one made.
struct AtendimentoExterno {
    static QString Rotina() { return QStringLiteral("TfrmAtendimentoExterno"); }
    int EMPCODIGO = 0;
    QDate EXTDATAREALIZACAO;
    QDate EXTDATAVALIDADE;
    bool EDICAO = false;
    static constexpr auto Entradas()
    {
        using A = AtendimentoExterno;
        return std::tuple{Chave("EMPCODIGO", &A::EMPCODIGO), Chave("EXTDATAREALIZACAO", &A::EXTDATAREALIZACAO),
            Chave("EXTDATAVALIDADE", &A::EXTDATAVALIDADE), Chave("EDICAO", &A::EDICAO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// --- The employee register's clinical routines ----------------------------------

// The referral guide of exams by code (ORIGEM 1 clinical, 0 complementary); with
// PDF into the file ARQUIVO (sent only then), else on screen.
struct ImprimirGuiaEncaminhamento {
    static QString Rotina() { return QStringLiteral("ImprimirGuiaEncaminhamento"); }
    bool LIMPA = true;
    QStringList CODIGOS;
    int ORIGEM = 1;
    bool PERGUNTA = false;
    bool PDF = false;
    std::optional<QString> ARQUIVO;
    static constexpr auto Entradas()
    {
        using G = ImprimirGuiaEncaminhamento;
        return std::tuple{Chave("LIMPA", &G::LIMPA), Chave("CODIGOS", &G::CODIGOS), Chave("ORIGEM", &G::ORIGEM),
            Chave("PERGUNTA", &G::PERGUNTA), Chave("PDF", &G::PDF), Chave("ARQUIVO", &G::ARQUIVO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The access code of a new record of the table TABELA.
struct GerarSenhaCodigo {
    static QString Rotina() { return QStringLiteral("GerarSenhaCodigo"); }
    QString TABELA;
    QString SENHA;
    static constexpr auto Entradas() { return std::tuple{Chave("TABELA", &GerarSenhaCodigo::TABELA)}; }
    static constexpr auto Saidas() { return std::tuple{Chave("SENHA", &GerarSenhaCodigo::SENHA)}; }
};

// The quick ASO of an employee: an attendance made and its ASO issued.
struct EmitirASOAtendimento {
    static QString Rotina() { return QStringLiteral("TfrmGeraASORapido.EmitirASOAtendimento"); }
    QVariant FUNCODIGO;
    int TIPOEXAME = 0;
    int DATA = 0;
    int ATECODIGO = -1;
    bool REFERENCIA = false;
    static constexpr auto Entradas()
    {
        using A = EmitirASOAtendimento;
        return std::tuple{Chave("FUNCODIGO", &A::FUNCODIGO), Chave("TIPOEXAME", &A::TIPOEXAME), Chave("DATA", &A::DATA),
            Chave("ATECODIGO", &A::ATECODIGO), Chave("REFERENCIA", &A::REFERENCIA)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The ASO or the clinical record of the current clinical exam (MODO "V": preview).
struct ImprimirASO {
    static QString Rotina() { return QStringLiteral("ImprimirASO"); }
    bool ASO = false;
    bool FICHA = false;
    bool MARCAS = false;
    bool TEMPOEMPRESA = false;
    bool PREPARA = true;
    bool DATASEXAMES = true;
    QString MODO = QStringLiteral("V");
    // The pages to print ("1,2"); empty: every page.
    QString PAGINAS;
    static constexpr auto Entradas()
    {
        using A = ImprimirASO;
        return std::tuple{Chave("ASO", &A::ASO), Chave("FICHA", &A::FICHA), Chave("MARCAS", &A::MARCAS),
            Chave("TEMPOEMPRESA", &A::TEMPOEMPRESA), Chave("PREPARA", &A::PREPARA),
            Chave("DATASEXAMES", &A::DATASEXAMES), Chave("MODO", &A::MODO), Chave("PAGINAS", &A::PAGINAS)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The ASO on pre-printed paper, with or without the complementary exams' dates.
struct ImprimirASOGrafica {
    static QString Rotina() { return QStringLiteral("ImprimirASOGrafica"); }
    QVariant FEATIPOEXAME;
    bool DATASCOMPLEMENTARES = false;
    bool FLAG = true;
    QVariant DATA;
    QString MODO = QStringLiteral("V");
    static constexpr auto Entradas()
    {
        using A = ImprimirASOGrafica;
        return std::tuple{Chave("FEATIPOEXAME", &A::FEATIPOEXAME),
            Chave("DATASCOMPLEMENTARES", &A::DATASCOMPLEMENTARES), Chave("FLAG", &A::FLAG), Chave("DATA", &A::DATA),
            Chave("MODO", &A::MODO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// A clinical report of the current exam by its template file (RELATORIO).
struct PrepararImpressaoClinico {
    static QString Rotina() { return QStringLiteral("PrepararImpressaoClinico"); }
    bool HOJE = false;
    QString RELATORIO;
    QString MODO = QStringLiteral("V");
    // The copies printed.
    int COPIAS = 1;
    static constexpr auto Entradas()
    {
        using P = PrepararImpressaoClinico;
        return std::tuple{Chave("HOJE", &P::HOJE), Chave("RELATORIO", &P::RELATORIO), Chave("MODO", &P::MODO),
            Chave("COPIAS", &P::COPIAS)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The ASO of an attendance kit: the exam FEACODIGO into the PDF file ARQUIVO.
struct ImprimirASOAgendamento {
    static QString Rotina() { return QStringLiteral("ImprimirASOAgendamento"); }
    QVariant FEACODIGO;
    bool ASO = true;
    bool FICHA = true;
    QString EXAMINADOR;
    QString REGISTRO;
    QVariant FEATPEXDESC;
    QVariant FEATIPOEXAME;
    int DATA = 0;
    bool PDF = true;
    QString ARQUIVO;
    static constexpr auto Entradas()
    {
        using A = ImprimirASOAgendamento;
        return std::tuple{Chave("FEACODIGO", &A::FEACODIGO), Chave("ASO", &A::ASO), Chave("FICHA", &A::FICHA),
            Chave("EXAMINADOR", &A::EXAMINADOR), Chave("REGISTRO", &A::REGISTRO), Chave("FEATPEXDESC", &A::FEATPEXDESC),
            Chave("FEATIPOEXAME", &A::FEATIPOEXAME), Chave("DATA", &A::DATA), Chave("PDF", &A::PDF),
            Chave("ARQUIVO", &A::ARQUIVO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// An employee's CAT, new (INCLUIR) or CATCODIGO; true when something changed.
struct ManterCAT {
    static QString Rotina() { return QStringLiteral("ManterCAT"); }
    QVariant FUNCODIGO;
    bool INCLUIR = false;
    QVariant CATCODIGO;
    static constexpr auto Entradas()
    {
        return std::tuple{Chave("FUNCODIGO", &ManterCAT::FUNCODIGO), Chave("INCLUIR", &ManterCAT::INCLUIR),
            Chave("CATCODIGO", &ManterCAT::CATCODIGO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// An employee's absence, new (INCLUIR) or AFACODIGO; true when something changed.
struct ManterAfastamento {
    static QString Rotina() { return QStringLiteral("ManterAfastamento"); }
    QVariant FUNCODIGO;
    bool INCLUIR = false;
    QVariant AFACODIGO;
    static constexpr auto Entradas()
    {
        using M = ManterAfastamento;
        return std::tuple{
            Chave("FUNCODIGO", &M::FUNCODIGO), Chave("INCLUIR", &M::INCLUIR), Chave("AFACODIGO", &M::AFACODIGO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The clinical or psychological evaluation of a complementary exam; a refusal
// may say why in TEXTO.
struct AvaliacaoExame {
    QVariant FUNCODIGO, FEACODIGO, PROCODIGO, EXACODIGO;
    std::optional<QString> TEXTO;
    static constexpr auto Entradas()
    {
        using A = AvaliacaoExame;
        return std::tuple{Chave("FUNCODIGO", &A::FUNCODIGO), Chave("FEACODIGO", &A::FEACODIGO),
            Chave("PROCODIGO", &A::PROCODIGO), Chave("EXACODIGO", &A::EXACODIGO)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa() { return std::tuple{Chave("TEXTO", &AvaliacaoExame::TEXTO)}; }
};
struct AvaliacaoClinica : AvaliacaoExame {
    static QString Rotina() { return QStringLiteral("TfrmAvaliacaoClinicaCadastro.Editar"); }
};
struct AvaliacaoPsicologica : AvaliacaoExame {
    static QString Rotina() { return QStringLiteral("TfrmAvaliacaoPsicologicaCadastro.Editar"); }
};

// The print of a complementary exam's clinical or psychological evaluation,
// previewed when VISUALIZAR, else printed without the printer dialog; a failure
// says why in TEXTO.
struct ImprimirAvaliacao {
    QVariant FUNCODIGO, FEACODIGO;
    bool VISUALIZAR = false;
    std::optional<QString> TEXTO;
    static constexpr auto Entradas()
    {
        using A = ImprimirAvaliacao;
        return std::tuple{
            Chave("FUNCODIGO", &A::FUNCODIGO), Chave("FEACODIGO", &A::FEACODIGO), Chave("VISUALIZAR", &A::VISUALIZAR)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
    static constexpr auto Recusa() { return std::tuple{Chave("TEXTO", &ImprimirAvaliacao::TEXTO)}; }
};
struct ImprimirAvaliacaoClinica : ImprimirAvaliacao {
    static QString Rotina() { return QStringLiteral("TfrmAvaliacaoClinicaCadastro.Imprimir"); }
};
struct ImprimirAvaliacaoPsicologica : ImprimirAvaliacao {
    static QString Rotina() { return QStringLiteral("TfrmAvaliacaoPsicologicaCadastro.Imprimir"); }
};

// The dynamometry of a complementary exam done on FEADATA.
struct ExameDinamometrico {
    static QString Rotina() { return QStringLiteral("TfrmFunExaDinamometrico"); }
    QVariant FUNCODIGO, FEACODIGO, PROCODIGO, FEADATA;
    static constexpr auto Entradas()
    {
        using D = ExameDinamometrico;
        return std::tuple{Chave("FUNCODIGO", &D::FUNCODIGO), Chave("FEACODIGO", &D::FEACODIGO),
            Chave("PROCODIGO", &D::PROCODIGO), Chave("FEADATA", &D::FEADATA)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

// The blank tonal-audiometry sheet of the employee open in cdsFuncionario
// (ImprimirAudiometriaBranco): on the default printer at once with DIRETO, else
// in the preview; dated DATA when it is valid.
struct ImprimirAudiometriaBranco {
    static QString Rotina() { return QStringLiteral("ImprimirAudiometriaBranco"); }
    bool DIRETO = true;
    QDate DATA;
    static constexpr auto Entradas()
    {
        using A = ImprimirAudiometriaBranco;
        return std::tuple{Chave("DIRETO", &A::DIRETO), Chave("DATA", &A::DATA)};
    }
    static constexpr auto Saidas() { return std::tuple{}; }
};

} // namespace qv::contratos::medicina
