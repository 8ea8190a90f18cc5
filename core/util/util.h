#pragma once
// The Util unit: message boxes, text, document numbers, amounts in words,
// dates, files, zip, INI and spreadsheets.
#include "core/util/arquivos.h"
#include "core/util/datas.h"
#include "core/util/documentos.h"
#include "core/util/extenso.h"
#include "core/util/mensagens.h"
#include "core/util/planilha.h"
#include "core/util/texto.h"
