// The SSCM variables: each computed only for the formulas that use it.
#pragma once
#include "calvorin.h"

void variable_calc(calc_state& s);
void variable_A(calc_state& s);
void variable_Ai(calc_state& s);
void variable_B(calc_state& s);
void variable_E(calc_state& s);
void variable_DFC(calc_state& s);
void variable_DFCi(calc_state& s);
void variable_DIM(calc_state& s);
void variable_DLC(calc_state& s);
void variable_DLCi(calc_state& s);
void variable_DLQ(calc_state& s);
void variable_DSC(calc_state& s);
void variable_DSCi(calc_state& s);
void variable_DSM(calc_state& s);
void variable_DSR(calc_state& s);
void variable_N(calc_state& s);
void variable_Ni(calc_state& s);
void variable_NLFi(calc_state& s);
void variable_NLL(calc_state& s);
void variable_NLLi(calc_state& s);
void variable_LQL(calc_state& s);
void variable_Nq(calc_state& s);
void variable_Nqf(calc_state& s);
void variable_Nql(calc_state& s);
