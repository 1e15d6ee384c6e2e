import sys

from corvu.cli import main

sys.exit(main())
