// Ids of the templates planted for ui_template_tests, each with one fault (or none).
#pragma once
#define IDD_PLANTED_ORDER 900
#define IDD_PLANTED_UNNAMED 910
#define IDD_PLANTED_HIDDEN_LABEL 920
#define IDD_PLANTED_GOOD 930
