// The analysis editor's lists: "Novo", "Editar" and "Excluir" of each list with
// their preconditions and defaults, the dialogs that edit the rows, the deletes
// with their questions and the server's permission, the GHE from a template,
// the order of the professionals and the risks of the GHE.
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/padraofilho.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/comum.h"
#include "risk/detalhes/ghe.h"
#include "risk/detalhes/setor.h"
#include "risk/forms/anacronograma.h"
#include "risk/forms/analiseriscocadrisco.h"
#include "risk/forms/analiseriscofuncao.h"
#include "risk/forms/analiseriscomanut.h"
#include "risk/forms/analiseriscosetor.h"
#include "risk/forms/anaprofissional.h"
#include "risk/forms/comum.h"

#include <QImage>
#include <QListWidget>
#include <QScopeGuard>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
namespace nar = catalogo::ArqAnaliseRisco;

namespace {

// Fetched on each call instead of being kept by the form. The datasets of this module and their
// current rows are the state the handlers below share: a handler places the cursor or opens a row,
// and the dialog or the delete that follows works on that same row, so a step that moves a cursor
// in between changes which record is touched.
TdmArqAnaliseRisco* dmListas()
{
    return dmArqAnaliseRisco;
}
// The customer's risk code of each type the EPI dialog offers, in its order
// ("Físico" .. "Acidente"), -1 for a type the customer has not.
QStringList codigosTiposListas()
{
    QStringList codigos;
    // Position matters here, because the result is handed to rgRisco->SetValues as a plain list.
    // If the customer's code for "Químico" is 7, the second entry is "7"; a type without a code
    // still adds "-1", so the entries after it keep their places.
    for (const char* tipo : {"Físico", "Químico", "Biológico", "Ergonômico", "Acidente"})
        codigos << QString::number(dmArqConsulta->BuscaCodigoRisco(QString::fromUtf8(tipo)));
    return codigos;
}
qv::data::TField* campoListas(TClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome));
}
QVariant valorListas(TClientDataSet* ds, const char* nome)
{
    return campoListas(ds, nome)->Value();
}
// Writes the pairs in the order given. The row must already be open for change: each caller does
// Insert, Append or Edit on the set first, and the values stay in that open row until it is
// posted.
void poeListas(TClientDataSet* ds, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    for (const auto& [nome, v] : valores)
        campoListas(ds, nome)->SetValue(v);
}
bool temLinhasListas(TClientDataSet* ds)
{
    return TAbaLista::TemLinhas(ds);
}
void atencaoListas(const QString& texto)
{
    MensagemErro(texto, QStringLiteral("Atenção"));
}
// "Editar" on an empty list: its box, and false.
bool existeListas(TClientDataSet* ds, const QString& texto)
{
    if (temLinhasListas(ds))
        return true;
    atencaoListas(texto);
    return false;
}
bool confirmaListas(const QString& texto)
{
    return MsgConfirma(texto, QStringLiteral("Atenção"));
}
// Applies the set that carries a row just deleted or changed (its masters
// posted). A refusal was told by the module; what the server refused is read
// back as the server holds it, so nothing stays pending for a later save.
void aplicaListas(TClientDataSet* row, TClientDataSet* carrega)
{
    // Posting comes before ApplyUpdates because a record still in edit is not yet part of the
    // pending changes. The carrier may itself be open when it is a master, so it is checked again
    // after the detail is posted.
    PostaComMestres(row);
    if (qv::risco::EmEdicao(carrega))
        carrega->Post();
    // ApplyUpdates(0) tolerates no error and returns how many there were. ChangeCount is tested as
    // well, so changes that remain pending without a counted error are treated as refused too. The
    // pending changes are cancelled first and only then is the set read again.
    if (carrega->ApplyUpdates(0) != 0 || carrega->ChangeCount() > 0) {
        carrega->CancelUpdates();
        carrega->Refresh();
    }
}
// A closed set is left closed, so a handler can call this without first knowing whether the list
// was loaded.
void refrescaListas(TClientDataSet* ds)
{
    if (ds->Active())
        ds->Refresh();
}
// The server's word on deleting a sector, GHE or function; false with its
// reason told under the fixed line.
bool permiteListas(int funcao, int ghe, int setor, const QString& linha)
{
    QString motivo;
    if (dmArqAnaliseRisco->PermitirExcluirRegistroAR(funcao, ghe, setor, 0, motivo))
        return true;
    atencaoListas(linha + QStringLiteral("\r\n") + motivo);
    return false;
}

} // namespace

// Single handler for the buttons of the lists, driven by the sender's object name: three letters
// "btn", three for the action, then the list's key. "btnAltGHEFoto" gives "Alt" and "GHEFoto",
// which runs editaGHEFoto. Renaming a button therefore disconnects it without any error, since a
// name that matches no entry simply falls out of the loop.
void TfrmAnaliseRiscoManut::ListaClick(QObject* sender)
{
    const QString nome = sender->objectName();
    // The two ordering buttons do not follow the action-plus-list pattern, so they are handled
    // before the table is searched. Up means a smaller APRORDEM (-1), down a greater one (+1).
    if (nome == QLatin1String("btnSobeProfissional"))
        return MoveProfissional(-1);
    if (nome == QLatin1String("btnDesceProfissional"))
        return MoveProfissional(1);
    using Acao = void (TfrmAnaliseRiscoManut::*)();
    // One row per list: the key that ends the button's name and the methods for its three actions.
    // A null method means the list has no such action, as with editing sector photos.
    struct Lista {
        const char* prefixo;
        Acao novo, edita, exclui;
    };
    static const Lista listas[] = {
        {"Setor", &TfrmAnaliseRiscoManut::novoSetor, &TfrmAnaliseRiscoManut::editaSetor,
            &TfrmAnaliseRiscoManut::excluiSetor},
        {"Equipamento", &TfrmAnaliseRiscoManut::novoEquipamento, &TfrmAnaliseRiscoManut::editaEquipamento,
            &TfrmAnaliseRiscoManut::excluiEquipamento},
        {"AnaCronograma", &TfrmAnaliseRiscoManut::novoAnaCronograma, &TfrmAnaliseRiscoManut::editaAnaCronograma,
            &TfrmAnaliseRiscoManut::excluiAnaCronograma},
        {"Profissional", &TfrmAnaliseRiscoManut::novoProfissional, &TfrmAnaliseRiscoManut::editaProfissional,
            &TfrmAnaliseRiscoManut::excluiProfissional},
        {"SetFoto", &TfrmAnaliseRiscoManut::novaSetFoto, nullptr, &TfrmAnaliseRiscoManut::excluiSetFoto},
        {"GHE", &TfrmAnaliseRiscoManut::novoGHE, &TfrmAnaliseRiscoManut::editaGHE, &TfrmAnaliseRiscoManut::excluiGHE},
        {"Funcao", &TfrmAnaliseRiscoManut::novaFuncao, &TfrmAnaliseRiscoManut::editaFuncao,
            &TfrmAnaliseRiscoManut::excluiFuncao},
        {"EPI", &TfrmAnaliseRiscoManut::novoEPI, &TfrmAnaliseRiscoManut::editaEPI, &TfrmAnaliseRiscoManut::excluiEPI},
        {"GHECronograma", &TfrmAnaliseRiscoManut::novoGHECronograma, &TfrmAnaliseRiscoManut::editaGHECronograma,
            &TfrmAnaliseRiscoManut::excluiGHECronograma},
        {"GHECaracteristica", &TfrmAnaliseRiscoManut::novaGHECaracteristica,
            &TfrmAnaliseRiscoManut::editaGHECaracteristica, &TfrmAnaliseRiscoManut::excluiGHECaracteristica},
        {"GHEFoto", &TfrmAnaliseRiscoManut::novaGHEFoto, &TfrmAnaliseRiscoManut::editaGHEFoto,
            &TfrmAnaliseRiscoManut::excluiGHEFoto},
        {"Riscos", &TfrmAnaliseRiscoManut::novoRisco, &TfrmAnaliseRiscoManut::editaRisco,
            &TfrmAnaliseRiscoManut::excluiRisco},
        {"SetCaracteristica", &TfrmAnaliseRiscoManut::novaSetCaracteristica,
            &TfrmAnaliseRiscoManut::editaSetCaracteristica, &TfrmAnaliseRiscoManut::excluiSetCaracteristica},
        {"EPC", &TfrmAnaliseRiscoManut::novoSetEPC, &TfrmAnaliseRiscoManut::editaSetEPC,
            &TfrmAnaliseRiscoManut::excluiSetEPC},
        {"SetCronograma", &TfrmAnaliseRiscoManut::novoSetCronograma, &TfrmAnaliseRiscoManut::editaSetCronograma,
            &TfrmAnaliseRiscoManut::excluiSetCronograma},
        {"SetCondConforto", &TfrmAnaliseRiscoManut::novaSetCondConforto, &TfrmAnaliseRiscoManut::editaSetCondConforto,
            &TfrmAnaliseRiscoManut::excluiSetCondConforto},
    };
    for (const Lista& l : listas) {
        // The whole remainder of the name is compared, not just its start, so "GHE" does not catch
        // "GHEFoto" or "GHECronograma" and the order of the entries is free.
        if (nome.mid(6) != QLatin1String(l.prefixo))
            continue;
        const QString acao = nome.mid(3, 3);
        // Anything other than "Inc" or "Alt" is taken as a delete, so a button with a new action
        // code must get its own case here before it is connected.
        const Acao a = acao == QLatin1String("Inc") ? l.novo : acao == QLatin1String("Alt") ? l.edita : l.exclui;
        if (a)
            (this->*a)();
        return;
    }
}

// Makes sure the analysis exists on the server before a list row is tied to its ANACODIGO. An
// analysis that already has a code only has to pass validation; its open header changes are not
// posted here. A new one is posted, applied and reopened for editing. On false the caller must
// stop without inserting anything.
bool TfrmAnaliseRiscoManut::AnaliseGravada()
{
    if (!ValidaAnaliseRisco())
        return false;
    TClientDataSet* a = analise();
    const auto ana = nar::cdsAnaliseRisco(a);
    // Both tests are needed. After a failed first save the header is put back with Edit, so its
    // state is no longer Insert, and a code that is still 0 or less is then what marks it as new.
    const bool nova = a->State() == DataSetState::Insert || ana.ANACODIGO()->AsInteger() <= 0;
    if (!nova)
        return true;
    if (qv::risco::EmEdicao(a))
        a->Post();
    // The second ChangeCount is read after ApplyUpdates has run, so it catches changes still
    // pending although no error was counted. The header goes back to edit so the user can correct
    // it and try again.
    if (a->ChangeCount() > 0 && (a->ApplyUpdates(0) != 0 || a->ChangeCount() > 0)) {
        a->Edit();
        return false;
    }
    // The lists of the analysis read again with the code the server gave it;
    // the header stays open for more changes.
    const int codigo = ana.ANACODIGO()->AsInteger();
    AbreDadosAnaliseRisco(codigo);
    qv::risk::ReabreConjunto(dmListas()->cdsAnaProfInf, {{"ANACODIGO", codigo}});
    carregaSetores();
    a->Edit();
    return true;
}

// --- sectors ---------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::novoSetor()
{
    // Saving comes first because the new sector copies ANACODIGO from the header two steps later,
    // and an unsaved analysis has no valid code to copy.
    if (!AnaliseGravada())
        return;
    TClientDataSet* s = dmListas()->cdsSetor;
    s->Insert();
    poeListas(s, {{"SETCODIGO", 0}, {"ANACODIGO", valorListas(analise(), "ANACODIGO")}});
    TfrmAnaliseRiscoSetor(this).Executa();
    // The sectors are loaded again whatever the dialog's outcome, so the screen shows what the set
    // holds after either a save or a cancel.
    carregaSetores();
}

void TfrmAnaliseRiscoManut::editaSetor()
{
    TClientDataSet* s = dmListas()->cdsSetor;
    if (!existeListas(s, QStringLiteral("Não existe nenhum Setor para Editar")))
        return;
    s->Edit();
    TfrmAnaliseRiscoSetor(this).Executa();
    carregaSetores();
}

void TfrmAnaliseRiscoManut::excluiSetor()
{
    TClientDataSet* s = dmListas()->cdsSetor;
    if (!temLinhasListas(s))
        return;
    // The server is asked before the user, so nobody confirms a deletion that would then be
    // refused. The GHE and function deletes keep the same order.
    if (!permiteListas(0, 0, valorListas(s, "SETCODIGO").toInt(), QStringLiteral("Não e possível excluir o Setor")))
        return;
    if (!confirmaListas(QStringLiteral("Confirma a Exclusão do Setor?")))
        return;
    s->Delete();
    aplicaListas(s, s);
    carregaSetores();
}

// --- equipment -------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::novoEquipamento()
{
    if (!AnaliseGravada())
        return;
    TClientDataSet* e = dmListas()->cdsAnaEquipamento;
    e->Append();
    poeListas(e, {{"ANACODIGO", valorListas(analise(), "ANACODIGO")}});
    TfrmAnaliseRiscoEquipamento(this).ShowModal();
}

void TfrmAnaliseRiscoManut::editaEquipamento()
{
    TClientDataSet* e = dmListas()->cdsAnaEquipamento;
    if (!existeListas(e, QStringLiteral("Não existe Registro para Editar")))
        return;
    e->Edit();
    TfrmAnaliseRiscoEquipamento(this).ShowModal();
}

void TfrmAnaliseRiscoManut::excluiEquipamento()
{
    TClientDataSet* e = dmListas()->cdsAnaEquipamento;
    // On an empty list the first test ends the method, so no question appears and Delete is not
    // reached. The other deletes that join these two tests rely on the same short circuit.
    if (!temLinhasListas(e) || !confirmaListas(QStringLiteral("Confirma a Exclusão do Equipamento?")))
        return;
    e->Delete();
    aplicaListas(e, e);
}

// --- the analysis's schedule -----------------------------------------------------------

void TfrmAnaliseRiscoManut::novoAnaCronograma()
{
    if (!AnaliseGravada())
        return;
    TClientDataSet* c = dmListas()->cdsAnaCronograma;
    c->Append();
    // A row created here starts inside the PPRA and outside the PCMSO. Those two flags later
    // decide in excluiAnaCronograma whether a deletion removes the row or only takes it out of the
    // PPRA.
    poeListas(
        c, {{"CROCODIGO", 0}, {"CROPPRA", 1}, {"CROPCMSO", 0}, {"ANACODIGO", valorListas(analise(), "ANACODIGO")}});
    TfrmAnaliseRiscoAnaCronograma(this).ShowModal();
}

void TfrmAnaliseRiscoManut::editaAnaCronograma()
{
    TClientDataSet* c = dmListas()->cdsAnaCronograma;
    if (!existeListas(c, QStringLiteral("Não existe Registro para Editar")))
        return;
    c->Edit();
    // Editing a row from this list puts it in the PPRA whatever the flag held before. CROPCMSO is
    // left alone, so a row shared with the PCMSO stays shared.
    poeListas(c, {{"CROPPRA", 1}});
    TfrmAnaliseRiscoAnaCronograma(this).ShowModal();
}

void TfrmAnaliseRiscoManut::excluiAnaCronograma()
{
    TClientDataSet* c = dmListas()->cdsAnaCronograma;
    if (!temLinhasListas(c) || !confirmaListas(QStringLiteral("Confirma a Exclusão do Cronograma?")))
        return;
    // A row the PCMSO also uses stays for it, out of the PPRA only.
    if (campoListas(c, "CROPCMSO")->AsInteger() != 0) {
        c->Edit();
        poeListas(c, {{"CROPPRA", 0}});
        c->Post();
    } else {
        c->Delete();
    }
    aplicaListas(c, c);
}

// --- professionals ---------------------------------------------------------------------

bool TfrmAnaliseRiscoManut::localizaProfissional(const QString& recusa)
{
    TClientDataSet* inf = dmListas()->cdsAnaProfInf;
    TClientDataSet* p = dmListas()->cdsAnaProfissional;
    if (!temLinhasListas(inf) || !p->Active())
        return false;
    // Rows of origin "A" are kept by the PCMSO screen, as the callers' messages say, so they are
    // refused before any search. The text is trimmed so that padding in the field does not hide
    // the "A".
    if (campoListas(inf, "ORIGEM")->AsString().trimmed() == QLatin1String("A")) {
        atencaoListas(recusa);
        return false;
    }
    return p->Locate(QStringLiteral("PROCODIGO;TPPCODIGO"),
        QVariantList{valorListas(inf, "PROCODIGO"), valorListas(inf, "TPPCODIGO")});
}

void TfrmAnaliseRiscoManut::novoProfissional()
{
    if (!AnaliseGravada())
        return;
    TClientDataSet* p = dmListas()->cdsAnaProfissional;
    p->Insert();
    // The three participation flags start at 0 and not null, so a professional counts for none of
    // the documents until one is marked.
    poeListas(
        p, {{"ANACODIGO", valorListas(analise(), "ANACODIGO")}, {"APRPPRA", 0}, {"APRLAUDO", 0}, {"APRPCMSO", 0}});
    TfrmAnaProfissional(this).ShowModal();
    // The visible list is a separate set from the one edited, so it has to be read again to show
    // the change. The edit, delete and reorder paths end with the same refresh.
    refrescaListas(dmListas()->cdsAnaProfInf);
}

void TfrmAnaliseRiscoManut::editaProfissional()
{
    if (!temLinhasListas(dmListas()->cdsAnaProfInf))
        return atencaoListas(QStringLiteral("Não é possível editar o Profissional"));
    if (!localizaProfissional(
            QStringLiteral("Não é possível editar o Profissional. Necessário editar pela tela do PCMSO"))) {
        // localizaProfissional has already shown a box when the origin is "A". This test leaves
        // that case out, so the user sees one message and not two, while a record that was not
        // found still gets an explanation.
        if (campoListas(dmListas()->cdsAnaProfInf, "ORIGEM")->AsString().trimmed() != QLatin1String("A"))
            atencaoListas(QStringLiteral("Não é possível editar o Profissional"));
        return;
    }
    dmListas()->cdsAnaProfissional->Edit();
    TfrmAnaProfissional(this).ShowModal();
    refrescaListas(dmListas()->cdsAnaProfInf);
}

void TfrmAnaliseRiscoManut::excluiProfissional()
{
    TClientDataSet* p = dmListas()->cdsAnaProfissional;
    if (!temLinhasListas(p) || !temLinhasListas(dmListas()->cdsAnaProfInf))
        return;
    // This also places cdsAnaProfissional on the chosen record. The flag test and the Delete below
    // act on that cursor, so the call must stay ahead of them.
    if (!localizaProfissional(
            QStringLiteral("Não é possível excluir o Profissional. Necessário excluir pela tela do PCMSO")))
        return;
    if (!confirmaListas(QStringLiteral("Confirma a Exclusão do Profissional?")))
        return;
    // One who signs the PCMSO stays for it, out of the PPRA and the Laudo.
    if (campoListas(p, "APRPCMSO")->AsInteger() != 0) {
        p->Edit();
        poeListas(p, {{"APRPPRA", 0}, {"APRLAUDO", 0}});
        p->Post();
    } else {
        p->Delete();
    }
    aplicaListas(p, p);
    refrescaListas(dmListas()->cdsAnaProfInf);
}

// Moves the chosen professional one place by swapping APRORDEM with the neighbour. With order 3
// and passo -1, antiga is 3 and alvo is 2: the row is parked at 100, the row that held 2 receives
// 3, and the moved row then receives 2. The three posts stay local until a single aplicaListas
// sends them together.
void TfrmAnaliseRiscoManut::MoveProfissional(int passo)
{
    TClientDataSet* p = dmListas()->cdsAnaProfissional;
    TClientDataSet* inf = dmListas()->cdsAnaProfInf;
    if (!temLinhasListas(p) || !temLinhasListas(inf)) {
        MsgInformacao(QStringLiteral("Sem profissionais para ordenação. Verifique!"));
        return;
    }
    if (!localizaProfissional(
            QStringLiteral("Não é possível ordenar o Profissional. Necessário ordenar pela tela do PCMSO")))
        return;
    // The key is kept because the search for the neighbour moves the cursor. It is used to find
    // the moved row again in this set and, at the end, in the refreshed visible list.
    const QVariant codigo = valorListas(p, "PROCODIGO");
    const QVariant papel = valorListas(p, "TPPCODIGO");
    const int antiga = campoListas(p, "APRORDEM")->AsInteger();
    const int alvo = antiga + passo;
    constexpr int kEstacionado = 100;
    // Parking the row first frees its old order before the neighbour takes it, so the two rows do
    // not hold the same APRORDEM halfway through. The parking value has to stay above any order
    // really in use.
    p->Edit();
    poeListas(p, {{"APRORDEM", kEstacionado}});
    p->Post();
    {
        // The list's display frozen while the orders swap.
        p->DisableControls();
        // The guard enables the controls again on any way out of the block, an exception included.
        // The block ends before the changes are applied, so the grid is live again for the
        // refresh.
        const auto solta = qScopeGuard([p] { p->EnableControls(); });
        // The row holding the target order takes the moved row's old one.
        for (p->First(); !p->Eof(); p->Next()) {
            if (campoListas(p, "APRORDEM")->AsInteger() == alvo) {
                p->Edit();
                poeListas(p, {{"APRORDEM", antiga}});
                p->Post();
                break;
            }
        }
        if (p->Locate(QStringLiteral("PROCODIGO;TPPCODIGO"), QVariantList{codigo, papel})) {
            p->Edit();
            poeListas(p, {{"APRORDEM", alvo}});
            p->Post();
        }
    }
    aplicaListas(p, p);
    refrescaListas(inf);
    inf->Locate(QStringLiteral("PROCODIGO;TPPCODIGO"), QVariantList{codigo, papel});
}

// --- sector photos ---------------------------------------------------------------------

void TfrmAnaliseRiscoManut::MostraFotosSetor()
{
    lstSetFoto->clear();
    TClientDataSet* fotos = dmListas()->cdsSetFoto;
    if (!fotos->Active())
        return;
    for (fotos->First(); !fotos->Eof(); fotos->Next()) {
        // The stored bytes say their own format.
        QImage img = QImage::fromData(campoListas(fotos, "FOTO")->AsBytes());
        auto* item = new QListWidgetItem(campoListas(fotos, "FOTCOMENTARIO")->AsString());
        // Fits the thumbnail inside 160 by 120 without distortion: an 800 by 400 picture becomes
        // 160 by 80. Bytes that do not decode give a null image, and the item is still added with
        // just its comment so the positions keep matching the records.
        if (!img.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(img.scaled(160, 120, Qt::KeepAspectRatio))));
        lstSetFoto->addItem(item);
    }
    // The loop leaves the cursor past the last record, so it is brought back to a real row for
    // whatever uses the set next.
    if (!fotos->IsEmpty())
        fotos->First();
}

void TfrmAnaliseRiscoManut::novaSetFoto()
{
    if (!ValidaAnaliseRisco())
        return;
    TClientDataSet* fotos = dmListas()->cdsSetFoto;
    if (!fotos->Active())
        return;
    fotos->Append();
    poeListas(fotos, {{"FOTCODIGO", 0}});
    TfrmAnaliseRiscoSetFoto(this).ShowModal();
    MostraFotosSetor();
}

void TfrmAnaliseRiscoManut::excluiSetFoto()
{
    TClientDataSet* fotos = dmListas()->cdsSetFoto;
    if (!temLinhasListas(fotos))
        return;
    const int linha = lstSetFoto->currentRow();
    // List rows count from 0 and record numbers from 1, so the third photo, row 2, is record 3.
    // Without a selection currentRow is -1 and the set's cursor stays where it is.
    if (linha >= 0 && linha < fotos->RecordCount())
        fotos->SetRecNo(linha + 1);
    if (!confirmaListas(QStringLiteral("Confirma a exclusão da Foto?")))
        return;
    fotos->Delete();
    aplicaListas(fotos, dmListas()->cdsSetor);
    MostraFotosSetor();
}

// --- GHE -------------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::novoGHE()
{
    if (!ValidaSetor())
        return;
    TClientDataSet* g = dmListas()->cdsGHE;
    TClientDataSet* a = analise();
    g->Insert();
    poeListas(g,
        {{"GHECODIGO", 0}, {"GHECAREXCESSAO", 0}, {"SETCODIGO", valorListas(dmListas()->cdsSetor, "SETCODIGO")},
            {"GHEEXACLINICOPERIODO18", 12}, {"GHEEXACLINICOPERIODO18A45", 12}, {"GHEEXACLINICOPERIODO45", 12}});
    if (confirmaListas(QStringLiteral("Deseja incluir um GHE baseado em modelo?"))) {
        qv::risk::ReabreConjunto(
            dmArqConsulta->DataSet(QStringLiteral("cdsModeloGHE")), {{"NUCCODIGO", Sessao.NucCodigo}});
        TfrmModeloGHEsel(this).ShowModal();
        // This branch goes by the state of the set and not by the dialog's result: a row still
        // open is posted, and changes are sent only if some are pending.
        if (qv::risco::EmEdicao(g))
            g->Post();
        if (g->ChangeCount() > 0)
            g->ApplyUpdates(0);
        // Read after ApplyUpdates and before reabreGHE, since reopening the list loses the current
        // row. It is what puts the cursor back on the new GHE.
        const QVariant codigo = valorListas(g, "GHECODIGO");
        reabreGHE();
        g->Locate(QStringLiteral("GHECODIGO"), codigo);
        return;
    }
    poeListas(g,
        {{"GHEPERICULOSIDADE", campoListas(a, "ANALAUDOPER")->AsInteger()},
            {"GHEINSALUBRIDADE", campoListas(a, "ANALAUDOINS")->AsInteger()}});
    TfrmAnaliseRiscoGHE dialogo(this);
    dialogo.AbasDoLaudo(
        campoListas(a, "ANALAUDOPER")->AsInteger() != 0, campoListas(a, "ANALAUDOINS")->AsInteger() != 0);
    // Two steps are needed to undo the insert. Cancel drops a row that is still open, while a row
    // already posted sits among the pending changes and only CancelUpdates removes it; left there,
    // it would go out with a later save.
    if (dialogo.ShowModal() != qv::ui::mrOk) {
        if (qv::risco::EmEdicao(g))
            g->Cancel();
        if (g->ChangeCount() > 0)
            g->CancelUpdates();
    }
}

void TfrmAnaliseRiscoManut::editaGHE()
{
    TClientDataSet* g = dmListas()->cdsGHE;
    // The empty list is reported first, so the sector is validated only when there is a GHE to
    // edit.
    if (!existeListas(g, QStringLiteral("Selecione  um GHE para Editar!")) || !ValidaSetor())
        return;
    TClientDataSet* a = analise();
    g->Edit();
    TfrmAnaliseRiscoGHE dialogo(this);
    dialogo.AbasDoLaudo(
        campoListas(a, "ANALAUDOPER")->AsInteger() != 0, campoListas(a, "ANALAUDOINS")->AsInteger() != 0);
    dialogo.ShowModal();
}

void TfrmAnaliseRiscoManut::excluiGHE()
{
    TClientDataSet* g = dmListas()->cdsGHE;
    if (!temLinhasListas(g))
        return;
    if (!permiteListas(0, valorListas(g, "GHECODIGO").toInt(), 0, QStringLiteral("Não e possível excluir o GHE")))
        return;
    if (!confirmaListas(QStringLiteral("Confirma a Exclusão do GHE?")))
        return;
    g->Delete();
    aplicaListas(g, g);
}

// --- functions -------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::novaFuncao()
{
    if (!ValidaGHE())
        return;
    TClientDataSet* f = dmListas()->cdsGHEFuncao;
    f->Insert();
    // The quantities by sex and age band start at 0 and not null. The function is tied to the
    // current GHE, which ValidaGHE has checked just before.
    poeListas(f,
        {{"FCOCODIGO", 0}, {"FCOQTDHOMEMM18", 0}, {"FCOQTDHOMEM18A45", 0}, {"FCOQTDHOMEMM45", 0},
            {"FCOQTDMULHERM18", 0}, {"FCOQTDMULHER18A45", 0}, {"FCOQTDMULHERM45", 0},
            {"GHECODIGO", valorListas(dmListas()->cdsGHE, "GHECODIGO")}});
    TfrmAnaliseRiscoFuncao(this).Executa();
}

void TfrmAnaliseRiscoManut::editaFuncao()
{
    TClientDataSet* f = dmListas()->cdsGHEFuncao;
    if (!existeListas(f, QStringLiteral("Não existe Registro para Editar!")))
        return;
    f->Edit();
    TfrmAnaliseRiscoFuncao(this).Executa();
}

void TfrmAnaliseRiscoManut::excluiFuncao()
{
    TClientDataSet* f = dmListas()->cdsGHEFuncao;
    if (!temLinhasListas(f))
        return;
    if (!permiteListas(valorListas(f, "FCOCODIGO").toInt(), 0, 0, QStringLiteral("Não e possível excluir a função")))
        return;
    if (!confirmaListas(QStringLiteral("Confima a Exclusão da Função?")))
        return;
    f->Delete();
    aplicaListas(f, f);
}

// --- EPI -------------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::novoEPI()
{
    if (!ValidaGHE())
        return;
    TClientDataSet* e = dmListas()->cdsGHEEPI;
    e->Append();
    poeListas(e, {{"EPINUMERO", 0}, {"GHECODIGO", valorListas(dmListas()->cdsGHE, "GHECODIGO")}});
    for (const char* c : {"EPIEXISTENTE", "EPIRECOMENDADO", "EPIEFICAZ", "EPIMEDPROTECAO", "EPICONDFUNCIONAMENTO",
             "EPIPRAZOVALIDADE", "EPIPERIODICTROCA", "EPIHIGIENIZACAO", "EPIUSOININTERRUPTO"})
        campoListas(e, c)->SetAsString(QStringLiteral("0"));
    TfrmAnaliseRiscoEPI dialogo(this);
    // The type choices must receive the customer's own risk codes before the dialog is shown,
    // because those codes differ by customer and cannot be fixed in the form. editaEPI does the
    // same.
    dialogo.rgRisco->SetValues(codigosTiposListas());
    dialogo.ShowModal();
}

void TfrmAnaliseRiscoManut::editaEPI()
{
    TClientDataSet* e = dmListas()->cdsGHEEPI;
    if (!existeListas(e, QStringLiteral("Não existe Registro para Editar!")) || !ValidaGHE())
        return;
    e->Edit();
    TfrmAnaliseRiscoEPI dialogo(this);
    dialogo.rgRisco->SetValues(codigosTiposListas());
    dialogo.ShowModal();
}

void TfrmAnaliseRiscoManut::excluiEPI()
{
    TClientDataSet* e = dmListas()->cdsGHEEPI;
    if (!temLinhasListas(e) || !confirmaListas(QStringLiteral("Confirma a Exclusão do EPI?")))
        return;
    e->Delete();
    // The deleted row is in the EPI set, but the change is sent by applying its master, cdsGHE. If
    // the server refuses, it is the whole GHE set that is cancelled and read again.
    aplicaListas(e, dmListas()->cdsGHE);
}

// --- the GHE's schedule, characteristics and photos ------------------------------------

void TfrmAnaliseRiscoManut::novoGHECronograma()
{
    if (!ValidaGHE())
        return;
    TClientDataSet* c = dmListas()->cdsGHECronograma;
    c->Append();
    // Unlike the analysis's own schedule, a GHE event starts in both the PPRA and the PCMSO.
    poeListas(c,
        {{"CROCODIGO", 0}, {"GHECODIGO", valorListas(dmListas()->cdsGHE, "GHECODIGO")}, {"CROPPRA", 1},
            {"CROPCMSO", 1}});
    TfrmAnaliseRiscoCronograma(this).ShowModal();
}

void TfrmAnaliseRiscoManut::editaGHECronograma()
{
    TClientDataSet* c = dmListas()->cdsGHECronograma;
    if (!existeListas(c, QStringLiteral("Não existe Registro para Editar")))
        return;
    c->Edit();
    TfrmAnaliseRiscoCronograma(this).ShowModal();
}

void TfrmAnaliseRiscoManut::excluiGHECronograma()
{
    TClientDataSet* c = dmListas()->cdsGHECronograma;
    if (!temLinhasListas(c) || !confirmaListas(QStringLiteral("Deseja Excluir o evento do cronograma?")))
        return;
    c->Delete();
    aplicaListas(c, dmListas()->cdsGHE);
}

void TfrmAnaliseRiscoManut::novaGHECaracteristica()
{
    if (!ValidaGHE())
        return;
    // Characteristics of its own are accepted only for a GHE marked with GHECAREXCESSAO. novoGHE
    // starts that flag at 0, so a fresh GHE is refused here until the mark is set.
    if (campoListas(dmListas()->cdsGHE, "GHECAREXCESSAO")->AsInteger() == 0) {
        atencaoListas(QStringLiteral("Este GHE não está marcado para ter excessões nas caracteristica!"));
        return;
    }
    TClientDataSet* c = dmListas()->cdsGHECaracteristica;
    c->Append();
    poeListas(c, {{"GHECODIGO", valorListas(dmListas()->cdsGHE, "GHECODIGO")}});
    TfrmAnaliseRiscoGHECaracteristica(this).ShowModal();
}

void TfrmAnaliseRiscoManut::editaGHECaracteristica()
{
    TClientDataSet* c = dmListas()->cdsGHECaracteristica;
    if (!existeListas(c, QStringLiteral("Não existe Registro para Editar")))
        return;
    c->Edit();
    TfrmAnaliseRiscoGHECaracteristica(this).ShowModal();
}

void TfrmAnaliseRiscoManut::excluiGHECaracteristica()
{
    TClientDataSet* c = dmListas()->cdsGHECaracteristica;
    if (!temLinhasListas(c) || !confirmaListas(QStringLiteral("Confirma a Exclusão da Característica?")))
        return;
    c->Delete();
    aplicaListas(c, dmListas()->cdsGHE);
}

// Sends the current GHE photo to whoever registered MostraFotoGHE and does nothing when nobody
// did. An empty list, an empty field or bytes that do not decode all pass a null QImage, so the
// receiver is still called when there is no picture. The photo handlers call it after each change.
void TfrmAnaliseRiscoManut::mostraFotoGHE()
{
    if (!TdmArqAnaliseRisco::MostraFotoGHE)
        return;
    TClientDataSet* fotos = dmListas()->cdsGHEFoto;
    const QByteArray foto = temLinhasListas(fotos) ? campoListas(fotos, "FOTO")->AsBytes() : QByteArray();
    TdmArqAnaliseRisco::MostraFotoGHE(foto.isEmpty() ? QImage() : QImage::fromData(foto));
}

void TfrmAnaliseRiscoManut::novaGHEFoto()
{
    if (!ValidaGHE())
        return;
    TClientDataSet* fotos = dmListas()->cdsGHEFoto;
    fotos->Append();
    poeListas(fotos, {{"FOTCODIGO", 0}, {"GHECODIGO", valorListas(dmListas()->cdsGHE, "GHECODIGO")}});
    TfrmAnaliseRiscoGHEFoto(this).ShowModal();
    mostraFotoGHE();
}

void TfrmAnaliseRiscoManut::editaGHEFoto()
{
    TClientDataSet* fotos = dmListas()->cdsGHEFoto;
    if (!existeListas(fotos, QStringLiteral("Não existe Registro para Editar")))
        return;
    fotos->Edit();
    TfrmAnaliseRiscoGHEFoto(this).ShowModal();
    mostraFotoGHE();
}

void TfrmAnaliseRiscoManut::excluiGHEFoto()
{
    TClientDataSet* fotos = dmListas()->cdsGHEFoto;
    if (!temLinhasListas(fotos) || !confirmaListas(QStringLiteral("Confirma a Exclusão da Foto?")))
        return;
    fotos->Delete();
    aplicaListas(fotos, dmListas()->cdsGHE);
    mostraFotoGHE();
}

// --- the GHE's risks -------------------------------------------------------------------

void TfrmAnaliseRiscoManut::novoRisco()
{
    TClientDataSet* g = dmListas()->cdsGHE;
    if (!temLinhasListas(g)) {
        atencaoListas(QStringLiteral("Selecione um GHE para incluir o Risco!"));
        return;
    }
    QString retorno;
    // Risks are not inserted through the dataset as the other lists are: the risk form does the
    // work from the GHE's code and reports through retorno. The list is therefore only read again
    // on success.
    if (TfrmAnaliseRiscoCadRisco::IncluirRisco(valorListas(g, "GHECODIGO").toInt(), retorno))
        refrescaListas(dmListas()->cdsGHERiscos);
    else
        atencaoListas(QStringLiteral("Problemas para incluir o risco") + QStringLiteral("\r\n") + retorno);
}

void TfrmAnaliseRiscoManut::editaRisco()
{
    TClientDataSet* r = dmListas()->cdsGHERiscos;
    if (!temLinhasListas(r))
        return;
    QString retorno;
    // The row is identified by four values together: the GHE, RISCODIGO, AGTCODIGO and the text of
    // RISFONTEGERADORA. excluiRisco passes the same four, so a change to this key has to be made
    // in both.
    if (TfrmAnaliseRiscoCadRisco::EditarRisco(valorListas(r, "GHECODIGO").toInt(), valorListas(r, "RISCODIGO").toInt(),
            valorListas(r, "AGTCODIGO").toInt(), campoListas(r, "RISFONTEGERADORA")->AsString(), retorno))
        refrescaListas(r);
    else
        atencaoListas(QStringLiteral("Problemas para editar o risco") + QStringLiteral("\r\n") + retorno);
}

void TfrmAnaliseRiscoManut::excluiRisco()
{
    TClientDataSet* r = dmListas()->cdsGHERiscos;
    if (!temLinhasListas(r)) {
        atencaoListas(QStringLiteral("Não existe risco para excluir!"));
        return;
    }
    if (!confirmaListas(QStringLiteral("Deseja excluir o risco?")))
        return;
    QString retorno;
    bool ok = false;
    {
        // The deletion goes straight to the server and the local set is not touched, which is why
        // aplicaListas is not used. The inner block ends the proxy's life before the list is
        // refreshed over the connection or a message is shown.
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.ExcluirGHERisco(valorListas(r, "GHECODIGO").toInt(), valorListas(r, "RISCODIGO").toInt(),
            valorListas(r, "AGTCODIGO").toInt(), campoListas(r, "RISFONTEGERADORA")->AsString(), retorno);
    }
    if (ok)
        refrescaListas(r);
    else
        atencaoListas(QStringLiteral("Problemas para Exlcuir o Risco") + QStringLiteral("\r\n") + retorno);
}

// --- the sector's lists ----------------------------------------------------------------

void TfrmAnaliseRiscoManut::novaSetCaracteristica()
{
    if (!ValidaSetor())
        return;
    TClientDataSet* c = dmListas()->cdsSetCaracteristica;
    // Taken before Append, since the appended row would make the list look filled. The answer
    // picks the dialog: the first characteristic of a sector opens the "Inc" form, later ones the
    // single-record form.
    const bool temLinhas = temLinhasListas(c);
    c->Append();
    poeListas(c, {{"SETCODIGO", valorListas(dmListas()->cdsSetor, "SETCODIGO")}});
    if (temLinhas)
        TfrmAnaliseRiscoCaracteristica(this).ShowModal();
    else
        TfrmAnaliseRiscoCaracteristicaInc(this).ShowModal();
}

void TfrmAnaliseRiscoManut::editaSetCaracteristica()
{
    if (!existeListas(dmListas()->cdsSetCaracteristica, QStringLiteral("Não existe Registro para Editar"))
        || !ValidaSetor())
        return;
    TfrmAnaliseRiscoCaracteristicaInc dialogo(this);
    // Editing uses the "Inc" form, filled from what the sector already has, so the current row is
    // not put in edit here. The filling has to precede ShowModal.
    dialogo.PreencheDoSetor();
    dialogo.ShowModal();
}

void TfrmAnaliseRiscoManut::excluiSetCaracteristica()
{
    TClientDataSet* c = dmListas()->cdsSetCaracteristica;
    if (!temLinhasListas(c) || !confirmaListas(QStringLiteral("Confirma a Exclusão da Caracteristica do Setor?")))
        return;
    c->Delete();
    aplicaListas(c, dmListas()->cdsSetor);
}

void TfrmAnaliseRiscoManut::novoSetEPC()
{
    if (!ValidaSetor())
        return;
    dmListas()->cdsSetEPC->Append();
    TfrmAnaliseRiscoEPC(this).ShowModal();
}

void TfrmAnaliseRiscoManut::editaSetEPC()
{
    TClientDataSet* e = dmListas()->cdsSetEPC;
    if (!existeListas(e, QStringLiteral("Não existe Registro para Editar!")) || !ValidaSetor())
        return;
    e->Edit();
    TfrmAnaliseRiscoEPC dialogo(this);
    // The description box is filled by hand from the current row before the dialog opens;
    // otherwise an edit would start without the text already saved.
    dialogo.edtEPCDescricao->setText(campoListas(e, "EPCDESCRICAO")->AsString());
    dialogo.ShowModal();
}

void TfrmAnaliseRiscoManut::excluiSetEPC()
{
    TClientDataSet* e = dmListas()->cdsSetEPC;
    if (!temLinhasListas(e) || !confirmaListas(QStringLiteral("Deseja Excluir o EPC?")))
        return;
    e->Delete();
    aplicaListas(e, dmListas()->cdsSetor);
}

void TfrmAnaliseRiscoManut::novoSetCronograma()
{
    if (!ValidaGHE())
        return;
    TClientDataSet* c = dmListas()->cdsSetCronograma;
    c->Append();
    poeListas(c, {{"CROCODIGO", 0}, {"SETCODIGO", valorListas(dmListas()->cdsSetor, "SETCODIGO")}});
    TfrmAnaliseRiscoSetCronograma(this).ShowModal();
}

void TfrmAnaliseRiscoManut::editaSetCronograma()
{
    TClientDataSet* c = dmListas()->cdsSetCronograma;
    if (!existeListas(c, QStringLiteral("Não existe Registro para Editar!")))
        return;
    c->Edit();
    TfrmAnaliseRiscoSetCronograma(this).ShowModal();
}

void TfrmAnaliseRiscoManut::excluiSetCronograma()
{
    TClientDataSet* c = dmListas()->cdsSetCronograma;
    if (!temLinhasListas(c) || !confirmaListas(QStringLiteral("Confirma a Exclusão do Cronograma?")))
        return;
    c->Delete();
    aplicaListas(c, dmListas()->cdsSetor);
}

void TfrmAnaliseRiscoManut::novaSetCondConforto()
{
    if (!ValidaSetor())
        return;
    TClientDataSet* c = dmListas()->cdsSetCondConforto;
    // An empty list opens the "Inc" form with no row appended beforehand. That differs from
    // novaSetCaracteristica, which appends in both cases, so the two methods cannot share one path
    // as they stand.
    if (temLinhasListas(c)) {
        c->Append();
        poeListas(c, {{"SETCODIGO", valorListas(dmListas()->cdsSetor, "SETCODIGO")}});
        TfrmAnaliseRiscoMedConforto(this).ShowModal();
    } else {
        TfrmAnaliseRiscoMedidaConfortoInc(this).ShowModal();
    }
}

void TfrmAnaliseRiscoManut::editaSetCondConforto()
{
    TClientDataSet* c = dmListas()->cdsSetCondConforto;
    // Only an existing measure is edited here, in the single-record form, even when the sector's
    // rows were first created through the "Inc" form.
    if (!existeListas(c, QStringLiteral("Não existe Registro para Editar")) || !ValidaSetor())
        return;
    c->Edit();
    TfrmAnaliseRiscoMedConforto(this).ShowModal();
}

void TfrmAnaliseRiscoManut::excluiSetCondConforto()
{
    TClientDataSet* c = dmListas()->cdsSetCondConforto;
    if (!temLinhasListas(c) || !confirmaListas(QStringLiteral("Confirma a Exclusão do Setor?")))
        return;
    c->Delete();
    // Like the sector's other details, the deletion is sent through cdsSetor, so a refusal cancels
    // and rereads the sectors along with it.
    aplicaListas(c, dmListas()->cdsSetor);
}
