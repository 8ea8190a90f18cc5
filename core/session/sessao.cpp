/*
 * Holds the one session object, created with its default values.
 */
#include "core/session/sessao.h"

TSessao Sessao;
