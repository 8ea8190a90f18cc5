#pragma once
// The risk-analysis data module: a company's analyses with their sectors, GHE and
// functions (each level's details nested in its row), risks, equipment,
// schedules, professionals and status history, the sets of the activation of a
// new analysis, the report sets of the Laudo and the PPRA and the GHE templates.
// Its datasets come from the catalog (risk/catalog/ArqAnaliseRisco.json). One
// process-wide instance, dmArqAnaliseRisco, created under "Criando Modulo de
// Segurança do Trabalho" and re-created at logoff.
#include "core/datamodules/modulodados.h"

#include <QImage>
#include <QString>

#include <functional>

namespace qv::catalog {
class Catalog;
}

class TdmArqAnaliseRisco : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqAnaliseRisco(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqAnaliseRisco() override;

    // Writes one row of the status history with the server's date and time and
    // applies it at once; the dataset is left holding only that row. False when
    // the server refused the row (it stays pending in the dataset).
    bool ARStatus(int AnaCodigo, const QString& StaAcao, const QString& StaComentario);
    // Asks the server whether the function, GHE, sector or analysis given (the
    // others 0) may be deleted; false carries the reason in pRetorno.
    bool PermitirExcluirRegistroAR(int pFcoCodigo, int pGHECodigo, int pSetCodigo, int pAnaCodigo, QString& pRetorno);

    // The editor's GHE photo: the current row of cdsGHEFoto decoded while the
    // editor is open (an empty FOTO clears it). Set by the editor.
    static std::function<void(const QImage&)> MostraFotoGHE;

    qv::data::TClientDataSet *cdsEmpresa, *cdsAnaliseRisco, *cdsSetor, *cdsSetCondConforto, *cdsSetCaracteristica,
        *cdsSetEPC, *cdsSetCronograma, *cdsSetFoto, *cdsGHE, *cdsGHEEPI, *cdsGHECronograma, *cdsGHECaracteristica,
        *cdsGHEFoto, *cdsGHEPericulosidade, *cdsGHEFuncao, *cdsGHERiscos, *cdsGHEAgtRiscos, *cdsAnaEquipamento,
        *cdsConsEquipamento, *cdsAnaCronograma, *cdsAnaProfissional, *cdsAnaProfInf, *cdsARStatus, *cdsConsAnaliseAtiva,
        *cdsImportaFCO, *cdsValidaAR, *cdsCadMedPCMSO, *cdsLaudoFuncao, *cdsPPRASetor, *cdsPPRAGHE, *cdsConsSetGHE;
    qv::data::TDataSource *dsEmpresa, *dsAnaliseRisco, *dsSetor, *dsGHE, *dsGHEFuncao;

    // The snapshot of the hazard items taken before an insert or an edit: the
    // items of the GHE other than the one being edited (XML data packet).
    const QString& XMLGHE() const { return pXMLGHE; }

private:
    void recarregaDetalhesGHE();
    void verificaPericulosidade(qv::data::TClientDataSet* ds);

    QString pXMLGHE;
};

extern TdmArqAnaliseRisco* dmArqAnaliseRisco;

// Closes, sets ANACODIGO and reopens, in this order, the sectors, the equipment
// (both sets), the schedule and the professionals of the analysis.
void AbreDadosAnaliseRisco(int pAnaCodigo);

namespace qv::risk {

// The texts of the calculated fields, by themselves (the module's handlers and
// the tests use them).
// "PPRA 2020 / 2021" for an analysis made in 2020; empty without a date.
QString NomeDocumento(const QString& prefixo, const QDateTime& realizacao);
// The companion's document kind followed by ":", empty when it has none.
QString TipoDocumentoAcompanhante(const QString& tipo);
// "8 horas por dia"; "--" when time, kind and frequency are all empty.
QString TextoExposicao(const QString& tempo, const QString& tipo, const QString& frequencia);

} // namespace qv::risk
