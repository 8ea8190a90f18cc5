#pragma once
// The query data module: search lists, lookup lists, billing previews and report
// queries shared by the screens. Datasets from core/catalog/ArqConsulta.json; the
// module hooks only the database-wait cursor, computes the calculated fields and
// reloads the dependent lists. One process-wide instance, dmArqConsulta.
#include "core/datamodules/modulodados.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>

namespace qv::catalog {
class Catalog;
}

class TdmArqConsulta : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqConsulta(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);

    // The code of a risk kind by its description; -1 when there is none.
    int BuscaCodigoRisco(const QString& sRisco);

    // Whether a screen exists now (the dependent lists reload only while their
    // screen exists): asked by class name ("TfrmPesquisaAnaliseRisco").
    static std::function<bool(const QString&)> TelaExiste;
    // Adds one screen to what TelaExiste answers, before the earlier answers;
    // a screen added again keeps its first answer (entry points run more than once).
    static void EncadeiaTelaExiste(const QString& tela, std::function<bool()> existe);
    // The period of the billing-control report (its dtpDataInicial/dtpDataFinal).
    static std::function<QPair<QDate, QDate>()> PeriodoControleFaturamento;

    // Rounded to cents, an exact half to the even cent.
    static double ArredondaCentavos(double v);
    // The hearing-loss classification of one ear from its eight thresholds
    // (250 Hz .. 8 kHz); null values count as not classified.
    static QString ClassificacaoAudiometrica(const std::array<QVariant, 8>& limiares);
    // 1 "Admissional" .. 5 "Retorno ao Trabalho", the toxicological code "Toxicológico".
    static QString DescricaoTipoExame(int codigo, int codigoToxicologico);
    // A third party's address on one line, "Rua X, 10 - Sala 2 - Centro - 01310-100 -
    // São Paulo": street kind, street and number, then the complement, district, CEP
    // and city, each after " - " and left out when blank.
    struct EnderecoTerceiro {
        QString tipo, endereco, numero, complemento, bairro, cep, cidade;
    };
    static QString EnderecoCompletoTerceiro(const EnderecoTerceiro& e);
};

extern TdmArqConsulta* dmArqConsulta;

// The module of the núcleo's certificate and fiscal settings (cdsNucCertificado).
class TdmArqPesquisa : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqPesquisa(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    qv::data::TClientDataSet* cdsNucCertificado;
    qv::data::TDataSource* dsNucCertificado;
};

extern TdmArqPesquisa* dmArqPesquisa;

// Registers the registry, query and search modules for start-up.
void RegistraModulosCadastroConsulta();
